# Reads a workbook with openpyxl for the tests: sheet names and every cell present; or, with
# --parts, every part of the package in archive order as Python's zipfile reads it.
# Output lines are tab-separated, values hex-encoded UTF-8 so that any text survives the trip.
import re
import sys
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


def cells(path):
    import openpyxl
    import openpyxl.reader.excel
    openpyxl.reader.excel.read_string_table = decoded_string_table
    book = openpyxl.load_workbook(path)
    out = []
    for sheet in book.worksheets:
        out.append("sheet\t" + hexed(sheet.title))
    sheet = book.worksheets[0]
    for (row, column) in sorted(sheet._cells):
        cell = sheet._cells[(row, column)]
        value = cell.value
        if value is None:
            kind, text = "e", ""
        elif isinstance(value, str):
            kind, text = "s", value
        elif isinstance(value, (int, float)) and not isinstance(value, bool):
            kind, text = "n", repr(value)
        else:
            kind, text = "o", repr(value)
        out.append("cell\t%d\t%d\t%s\t%s\t%s" % (row, column, cell.coordinate, kind, hexed(text)))
    sys.stdout.write("\n".join(out) + "\n")


def parts(path):
    # zipfile checks every CRC as it reads.
    with zipfile.ZipFile(path) as archive:
        for name in archive.namelist():
            sys.stdout.write("part\t%s\t%s\n" % (hexed(name), archive.read(name).hex()))


if len(sys.argv) == 3 and sys.argv[2] == "--parts":
    parts(sys.argv[1])
else:
    cells(sys.argv[1])
