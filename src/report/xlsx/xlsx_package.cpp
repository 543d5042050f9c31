// Content types, relationships, the workbook and styles parts, and a chart's drawing part.
#include "report/xlsx/xlsx_package.hpp"

namespace skinledger {

namespace {

constexpr std::string_view xmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view relationshipsStart =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
constexpr std::string_view relationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view spreadsheetType = "application/vnd.openxmlformats-officedocument.";

constexpr std::string_view packageRelsXml =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "</Relationships>";

// What a new workbook carries: one font, the two fills every workbook has, one border, the
// "Normal" style; cells refer to none of it.
constexpr std::string_view plainStylesXml =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><color rgb=\"FF000000\"/><name val=\"Calibri\"/>"
    "<family val=\"2\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "</cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "</cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"0\"/><tableStyles count=\"0\"/>"
    "</styleSheet>";

std::string withDeclaration(std::string_view xml) {
    return std::string(xmlDeclaration) + std::string(xml);
}

std::string attributeEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string override(std::string_view part, std::string_view type) {
    return "<Override PartName=\"/" + std::string(part) + "\" ContentType=\"" +
           std::string(spreadsheetType) + std::string(type) + "\"/>";
}

std::string relationship(std::size_t id, std::string_view type, std::string_view target) {
    return "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"" +
           std::string(relationshipType) + std::string(type) + "\" Target=\"" +
           std::string(target) + "\"/>";
}

std::string drawingName(std::size_t number) {
    return "xl/drawings/drawing" + std::to_string(number) + ".xml";
}

std::string chartName(std::size_t number) {
    return "xl/charts/chart" + std::to_string(number) + ".xml";
}

std::string contentTypesXml(const WorkbookShape& shape) {
    std::string xml =
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
        override("xl/workbook.xml", "spreadsheetml.sheet.main+xml");
    for (std::size_t sheet = 0; sheet < shape.sheets.size(); ++sheet)
        xml += override(sheetPartName(sheet), "spreadsheetml.worksheet+xml");
    xml += override("xl/styles.xml", "spreadsheetml.styles+xml");
    xml += override("xl/sharedStrings.xml", "spreadsheetml.sharedStrings+xml");
    for (std::size_t sheet = 0; sheet < shape.sheets.size(); ++sheet) {
        if (!shape.sheets[sheet].chart)
            continue;
        const std::size_t number = chartNumber(shape, sheet);
        xml += override(drawingName(number), "drawing+xml");
        xml += override(chartName(number), "drawingml.chart+xml");
    }
    return xml + "</Types>";
}

std::string workbookXml(const WorkbookShape& shape) {
    std::string xml =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<bookViews><workbookView/></bookViews><sheets>";
    for (std::size_t sheet = 0; sheet < shape.sheets.size(); ++sheet) {
        // The first sheet keeps rId1; the styles and the shared strings come next.
        const std::size_t id = sheet == 0 ? 1 : sheet + 3;
        xml += "<sheet name=\"" + attributeEscaped(shape.sheets[sheet].name) + "\" sheetId=\"" +
               std::to_string(sheet + 1) + "\" r:id=\"rId" + std::to_string(id) + "\"/>";
    }
    return xml + "</sheets></workbook>";
}

std::string workbookRelsXml(const WorkbookShape& shape) {
    std::string xml(relationshipsStart);
    xml += relationship(1, "worksheet", "worksheets/sheet1.xml");
    xml += relationship(2, "styles", "styles.xml");
    xml += relationship(3, "sharedStrings", "sharedStrings.xml");
    for (std::size_t sheet = 1; sheet < shape.sheets.size(); ++sheet)
        xml += relationship(sheet + 3, "worksheet",
                            "worksheets/sheet" + std::to_string(sheet + 1) + ".xml");
    return xml + "</Relationships>";
}

std::string drawingXml(const ChartAnchor& anchor) {
    auto corner = [](std::string_view name, std::uint32_t column, std::uint32_t row) {
        return "<xdr:" + std::string(name) + "><xdr:col>" + std::to_string(column) +
               "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" + std::to_string(row) +
               "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + std::string(name) + ">";
    };
    return "<xdr:wsDr "
           "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
           "<xdr:twoCellAnchor editAs=\"oneCell\">" +
           corner("from", anchor.firstColumn, anchor.firstRow) +
           corner("to", anchor.lastColumn + 1, anchor.lastRow + 1) +
           "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" "
           "name=\"Chart 1\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>"
           "<xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm>"
           "<a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
           "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "r:id=\"rId1\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/>"
           "</xdr:twoCellAnchor></xdr:wsDr>";
}

} // namespace

std::vector<NamedPart> packageStartParts(const WorkbookShape& shape) {
    return {
        {"[Content_Types].xml", withDeclaration(contentTypesXml(shape))},
        {"_rels/.rels", withDeclaration(packageRelsXml)},
        {"xl/workbook.xml", withDeclaration(workbookXml(shape))},
        {"xl/_rels/workbook.xml.rels", withDeclaration(workbookRelsXml(shape))},
        {"xl/styles.xml", withDeclaration(shape.styles.empty() ? plainStylesXml : shape.styles)},
    };
}

std::string sheetPartName(std::size_t sheet) {
    return "xl/worksheets/sheet" + std::to_string(sheet + 1) + ".xml";
}

std::size_t chartNumber(const WorkbookShape& shape, std::size_t sheet) {
    std::size_t number = 0;
    for (std::size_t before = 0; before <= sheet; ++before)
        number += shape.sheets[before].chart;
    return number;
}

std::vector<NamedPart> chartParts(std::size_t sheet, std::size_t number, const ChartAnchor& anchor,
                                  std::string chartXml) {
    const std::string drawing = "drawing" + std::to_string(number) + ".xml";
    const std::string chart = "chart" + std::to_string(number) + ".xml";
    return {
        {"xl/worksheets/_rels/sheet" + std::to_string(sheet + 1) + ".xml.rels",
         withDeclaration(std::string(relationshipsStart) +
                         relationship(1, "drawing", "../drawings/" + drawing) +
                         "</Relationships>")},
        {drawingName(number), withDeclaration(drawingXml(anchor))},
        {"xl/drawings/_rels/" + drawing + ".rels",
         withDeclaration(std::string(relationshipsStart) +
                         relationship(1, "chart", "../charts/" + chart) + "</Relationships>")},
        {chartName(number), std::move(chartXml)},
    };
}

} // namespace skinledger
