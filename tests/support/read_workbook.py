# Reads a workbook with openpyxl for the tests: every sheet with its frozen rows, column widths and
# every cell present with its number format; each sheet's charts, followed from the sheet's
# relationships to the chart parts; or, with --parts, every part of the package in archive order
# as Python's zipfile reads it.
# Output lines are tab-separated, values hex-encoded UTF-8 so that any text survives the trip.
import posixpath
import re
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

ESCAPED = re.compile("_x([0-9A-Fa-f]{4})_")


def decoded_string_table(source):
    # This openpyxl only drops "x005F_" and keeps other _xHHHH_ escapes as written; decode them the
    # way spreadsheet programs do, left to right, so that "_x005F_" guards a literal escape.
    strings = []
    for text in read_string_table_raw(source):
        strings.append(ESCAPED.sub(lambda m: chr(int(m.group(1), 16)), text))
    return strings


def read_string_table_raw(source):
    from openpyxl.cell.text import Text
    from openpyxl.xml.constants import SHEET_MAIN_NS
    from openpyxl.xml.functions import iterparse
    tag = "{%s}si" % SHEET_MAIN_NS
    for _, node in iterparse(source):
        if node.tag == tag:
            yield Text.from_tree(node).content
            node.clear()


def hexed(text):
    return text.encode("utf-8", "surrogatepass").hex()


CHART = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"
DRAWING = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
RELATIONSHIPS = "{http://schemas.openxmlformats.org/package/2006/relationships}"


def related(archive, part, kind):
    # The parts that `part`'s relationships of the given type lead to, as archive names.
    folder, name = posixpath.split(part)
    rels = posixpath.join(folder, "_rels", name + ".rels")
    if rels not in archive.namelist():
        return []
    targets = []
    for rel in ElementTree.fromstring(archive.read(rels)).iter(RELATIONSHIPS + "Relationship"):
        if rel.get("Type").endswith("/" + kind):
            targets.append(posixpath.normpath(posixpath.join(folder, rel.get("Target"))))
    return targets


def chart_lines(archive, index, sheet_part):
    out = []
    for drawing in related(archive, sheet_part, "drawing"):
        for chart in related(archive, drawing, "chart"):
            root = ElementTree.fromstring(archive.read(chart))
            title_node = root.find(CHART + "chart/" + CHART + "title")
            title = "" if title_node is None else "".join(
                t.text or "" for t in title_node.iter(DRAWING + "t"))
            series = root.find(".//" + CHART + "ser")
            formula = lambda kind: series.find(CHART + kind + "//" + CHART + "f").text
            fills = [c.get("val") for c in series.findall(CHART + "spPr//" + DRAWING + "srgbClr")]
            points = series.findall(CHART + "dPt")
            negative = [p.find(CHART + "idx").get("val") for p in points]
            point_fill = lambda p: p.find(CHART + "spPr//" + DRAWING + "srgbClr")
            point_fills = ["" if point_fill(p) is None else point_fill(p).get("val") for p in points]
            out.append("chart\t%d\t%s\t%s\t%s\t%s\t%s\t%s" % (
                index, hexed(title), hexed(formula("cat")), hexed(formula("val")),
                ",".join(fills), ",".join(negative), ",".join(point_fills)))
    return out


def sheet_parts(archive):
    # Each sheet's part, in the workbook's order.
    root = ElementTree.fromstring(archive.read("xl/workbook.xml"))
    main = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    ids = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"
    rels = ElementTree.fromstring(archive.read("xl/_rels/workbook.xml.rels"))
    targets = {r.get("Id"): r.get("Target") for r in rels.iter(RELATIONSHIPS + "Relationship")}
    return [posixpath.normpath(posixpath.join("xl", targets[s.get(ids)]))
            for s in root.iter(main + "sheet")]


def cells(path):
    import openpyxl
    import openpyxl.reader.excel
    openpyxl.reader.excel.read_string_table = decoded_string_table
    book = openpyxl.load_workbook(path)
    out = []
    with zipfile.ZipFile(path) as archive:
        parts = sheet_parts(archive)
        for index, sheet in enumerate(book.worksheets):
            out.append("sheet\t%s\t%s" % (hexed(sheet.title), sheet.freeze_panes or ""))
            for letter, dimension in sorted(sheet.column_dimensions.items()):
                if dimension.customWidth:
                    out.append("width\t%d\t%s\t%r" % (index, letter, dimension.width))
            for (row, column) in sorted(sheet._cells):
                out.append(cell_line(index, sheet._cells[(row, column)]))
            out.extend(chart_lines(archive, index, parts[index]))
    sys.stdout.write("\n".join(out) + "\n")


def cell_line(index, cell):
    value = cell.value
    if value is None:
        kind, text = "e", ""
    elif isinstance(value, str):
        kind, text = "s", value
    elif isinstance(value, (int, float)) and not isinstance(value, bool):
        kind, text = "n", repr(value)
    else:
        kind, text = "o", repr(value)
    return "cell\t%d\t%d\t%s\t%s\t%s\t%s\t%d\t%d" % (
        cell.row, cell.column, cell.coordinate, kind, hexed(text), hexed(cell.number_format),
        1 if cell.font.b else 0, index)


def parts(path):
    # zipfile checks every CRC as it reads.
    with zipfile.ZipFile(path) as archive:
        for name in archive.namelist():
            sys.stdout.write("part\t%s\t%s\n" % (hexed(name), archive.read(name).hex()))


if len(sys.argv) == 3 and sys.argv[2] == "--parts":
    parts(sys.argv[1])
else:
    cells(sys.argv[1])
