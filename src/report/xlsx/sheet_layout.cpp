// The sheetViews and cols elements of a worksheet part.
#include "report/xlsx/sheet_layout.hpp"

#include "common/numbers/number_format.hpp"

namespace skinledger {

std::string sheetViewsXml(const SheetLayout& layout, bool selected) {
    std::string xml = "<sheetViews><sheetView ";
    if (selected)
        xml += "tabSelected=\"1\" ";
    xml += "workbookViewId=\"0\"";
    if (layout.frozenRows == 0)
        return xml + "/></sheetViews>";
    // Appended rather than "A" + text: GCC 12 warns of an overlap there that cannot happen.
    std::string topLeft = "A";
    topLeft += std::to_string(layout.frozenRows + 1);
    xml += "><pane ySplit=\"" + std::to_string(layout.frozenRows) + "\" topLeftCell=\"" + topLeft +
           "\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\" "
           "activeCell=\"" +
           topLeft + "\" sqref=\"" + topLeft + "\"/></sheetView></sheetViews>";
    return xml;
}

std::string columnsXml(const SheetLayout& layout) {
    if (layout.columnWidths.empty())
        return {};
    std::string xml = "<cols>";
    for (std::size_t at = 0; at < layout.columnWidths.size(); ++at) {
        const std::string number = std::to_string(at + 1);
        xml += "<col min=\"" + number + "\" max=\"" + number + "\" width=\"" +
               shortestPlain(layout.columnWidths[at]) + "\" customWidth=\"1\"/>";
    }
    return xml + "</cols>";
}

std::string sheetPropertiesXml(const SheetLayout& layout) {
    return layout.printOnePageWide ? "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>" : "";
}

std::string pageSetupXml(const SheetLayout& layout) {
    return layout.printOnePageWide
               ? "<pageSetup orientation=\"landscape\" fitToWidth=\"1\" fitToHeight=\"0\"/>"
               : "";
}

} // namespace skinledger
