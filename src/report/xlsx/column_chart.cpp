// The DrawingML of a clustered column chart with one series, its two axes and its title.
#include "report/xlsx/column_chart.hpp"

#include "common/numbers/number_format.hpp"

namespace skinledger {

namespace {

constexpr std::string_view chartStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<c:roundedCorners val=\"0\"/><c:chart>";

// The two axes' ids, by which the series' chart and the axes name one another.
constexpr std::string_view axisIds = "<c:axId val=\"500000001\"/><c:axId val=\"500000002\"/>";

constexpr std::string_view categoryAxis =
    "<c:catAx><c:axId val=\"500000001\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
    "<c:delete val=\"0\"/><c:axPos val=\"b\"/><c:numFmt formatCode=\"General\" sourceLinked=\"0\"/>"
    "<c:majorTickMark val=\"none\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"low\"/>"
    "<c:spPr><a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"BFBFBF\"/></a:solidFill></a:ln>"
    "</c:spPr><c:crossAx val=\"500000002\"/><c:crosses val=\"autoZero\"/><c:auto val=\"1\"/>"
    "<c:lblAlgn val=\"ctr\"/><c:lblOffset val=\"100\"/><c:noMultiLvlLbl val=\"0\"/></c:catAx>";

constexpr std::string_view chartEnd =
    "<c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr></c:plotArea>"
    "<c:plotVisOnly val=\"1\"/><c:dispBlanksAs val=\"gap\"/></c:chart>"
    "<c:spPr><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill>"
    "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"D9D9D9\"/></a:solidFill></a:ln></c:spPr>"
    "</c:chartSpace>";

void appendText(ByteBuffer& out, std::string_view text) {
    escapeCellText(out, text);
}

void appendNumber(ByteBuffer& out, double value) {
    out.append(shortestPlain(value));
}

void appendFill(ByteBuffer& out, std::string_view rgb) {
    out.append("<c:spPr><a:solidFill><a:srgbClr val=\"");
    out.append(rgb);
    out.append("\"/></a:solidFill></c:spPr>");
}

void appendTitle(ByteBuffer& out, std::string_view title) {
    out.append("<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr>"
               "<a:defRPr sz=\"1400\" b=\"1\"/></a:pPr><a:r><a:rPr lang=\"zh-CN\" sz=\"1400\" "
               "b=\"1\"/><a:t>");
    appendText(out, title);
    out.append("</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>"
               "<c:autoTitleDeleted val=\"0\"/>");
}

// Each column below zero as a data point of its own, with the other fill.
void appendNegativePoints(ByteBuffer& out, const std::vector<double>& values) {
    for (std::size_t at = 0; at < values.size(); ++at) {
        if (!(values[at] < 0))
            continue;
        out.append("<c:dPt><c:idx val=\"");
        out.append(std::to_string(at));
        out.append("\"/><c:invertIfNegative val=\"0\"/><c:bubble3D val=\"0\"/>");
        appendFill(out, negativeColumnFill);
        out.append("</c:dPt>");
    }
}

void appendPointCount(ByteBuffer& out, std::size_t count) {
    out.append("<c:ptCount val=\"");
    out.append(std::to_string(count));
    out.append("\"/>");
}

void appendPoint(ByteBuffer& out, std::size_t at, auto append) {
    out.append("<c:pt idx=\"");
    out.append(std::to_string(at));
    out.append("\"><c:v>");
    append();
    out.append("</c:v></c:pt>");
}

void appendCategories(ByteBuffer& out, const ColumnChart& chart) {
    out.append("<c:cat><c:strRef><c:f>");
    appendText(out, columnRangeFormula(chart.sheetName, chart.categoryColumn, chart.firstRow,
                                       chart.lastRow));
    out.append("</c:f><c:strCache>");
    appendPointCount(out, chart.categories.size());
    for (std::size_t at = 0; at < chart.categories.size(); ++at)
        appendPoint(out, at, [&] { appendText(out, chart.categories[at]); });
    out.append("</c:strCache></c:strRef></c:cat>");
}

void appendValues(ByteBuffer& out, const ColumnChart& chart) {
    out.append("<c:val><c:numRef><c:f>");
    appendText(
        out, columnRangeFormula(chart.sheetName, chart.valueColumn, chart.firstRow, chart.lastRow));
    out.append("</c:f><c:numCache><c:formatCode>");
    appendText(out, chart.valueFormat);
    out.append("</c:formatCode>");
    appendPointCount(out, chart.values.size());
    for (std::size_t at = 0; at < chart.values.size(); ++at)
        appendPoint(out, at, [&] { appendNumber(out, chart.values[at]); });
    out.append("</c:numCache></c:numRef></c:val>");
}

void appendSeries(ByteBuffer& out, const ColumnChart& chart) {
    out.append("<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:v>");
    appendText(out, chart.seriesName);
    out.append("</c:v></c:tx>");
    appendFill(out, columnFill);
    out.append("<c:invertIfNegative val=\"0\"/>");
    appendNegativePoints(out, chart.values);
    appendCategories(out, chart);
    appendValues(out, chart);
    out.append("</c:ser>");
}

void appendValueAxis(ByteBuffer& out, std::string_view format) {
    out.append("<c:valAx><c:axId val=\"500000002\"/><c:scaling><c:orientation val=\"minMax\"/>"
               "</c:scaling><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:majorGridlines><c:spPr>"
               "<a:ln w=\"6350\"><a:solidFill><a:srgbClr val=\"D9D9D9\"/></a:solidFill></a:ln>"
               "</c:spPr></c:majorGridlines><c:numFmt formatCode=\"");
    ByteBuffer escaped;
    appendText(escaped, format);
    for (char c : escaped.view())
        c == '"' ? out.append("&quot;") : out.append(c);
    out.append("\" sourceLinked=\"0\"/><c:majorTickMark val=\"none\"/>"
               "<c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>"
               "<c:crossAx val=\"500000001\"/><c:crosses val=\"autoZero\"/>"
               "<c:crossBetween val=\"between\"/></c:valAx>");
}

} // namespace

std::string columnRangeFormula(std::string_view sheetName, std::uint32_t column,
                               std::uint32_t firstRow, std::uint32_t lastRow) {
    std::string formula = "'";
    for (char c : sheetName)
        formula += c == '\'' ? std::string("''") : std::string(1, c);
    formula += "'!";
    const std::string letters = columnName(column);
    formula += "$" + letters + "$" + std::to_string(firstRow + 1);
    formula += ":$" + letters + "$" + std::to_string(lastRow + 1);
    return formula;
}

std::string columnChartXml(const ColumnChart& chart) {
    ByteBuffer out(chartStart);
    appendTitle(out, chart.title);
    out.append("<c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/>"
               "<c:grouping val=\"clustered\"/><c:varyColors val=\"0\"/>");
    appendSeries(out, chart);
    out.append("<c:gapWidth val=\"60\"/>");
    out.append(axisIds);
    out.append("</c:barChart>");
    out.append(categoryAxis);
    appendValueAxis(out, chart.valueFormat);
    out.append(chartEnd);
    return std::string(out.view());
}

} // namespace skinledger
