// A history page's texts kept in its arena.
#include "history/page_texts.hpp"

namespace skinledger {

std::string_view keepText(TextArena& texts, std::initializer_list<std::string_view> parts) {
    std::size_t length = 0;
    for (std::string_view part : parts)
        length += part.size();
    return texts.view(texts.append(parts), length);
}

std::string_view keepTextForm(TextArena& texts, JsonField value) {
    if (kindOf(value) == JsonKind::string)
        return keepText(texts, {stringView(value)});
    return keepText(texts, {textForm(value)});
}

} // namespace skinledger
