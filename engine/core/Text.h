#pragma once
// The program's texts: each stands where it is used, in both languages, and is chosen by
// the language of its floor when it is needed.

#include <atomic>
#include <initializer_list>
#include <string>
#include <string_view>

namespace varnelo {

// Selects the German form of the engine's and the components' texts.
inline std::atomic<bool> PGGermanMessages{false};

// A text in both languages, written where it is used: {.de = "…", .en = "…"}.
struct TText {
    const char* de;
    const char* en;
    // The German form when german, else the English one.
    constexpr const char* In(bool german) const { return german ? de : en; }
};

// The text in the language PGGermanMessages selects now.
inline std::string Localized(TText text) { return text.In(PGGermanMessages); }
// The same with %1 to %9 replaced by the arguments, so that each language keeps its own
// word order.
inline std::string Localized(TText text, std::initializer_list<std::string_view> arguments) {
    const std::string_view form = text.In(PGGermanMessages);
    std::string result;
    for (std::size_t i = 0; i < form.size(); ++i) {
        const std::size_t n = i + 1 < form.size() ? static_cast<std::size_t>(form[i + 1] - '1') : arguments.size();
        if (form[i] == '%' && n < arguments.size()) {
            result += arguments.begin()[n];
            ++i;
        } else {
            result += form[i];
        }
    }
    return result;
}

}  // namespace varnelo
