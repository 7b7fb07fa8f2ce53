#pragma once
// The language of the application's texts for a test's scope.

#include "engine/core/ScopeExit.h"
#include "platform/Language.h"

namespace varnelo {

// Language is language until the scope ends, then what it was before.
inline auto LanguageFor(int language) {
    const int saved = Language;
    Language = language;
    return TScopeExit([saved] { Language = saved; });
}

}  // namespace varnelo
