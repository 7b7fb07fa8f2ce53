#pragma once
// The one-entry memo in front of a picture's nearest-colour search. ColorToIndex and the
// whole-row mapping and dithering ask through this one memo, so they answer alike.

#include "engine/color/Rgb.h"

namespace varnelo {

struct TColorMemo {
    TRGB color = 0;  // all 32 bits count
    int index = 0;
    bool valid = false;

    bool Answers(TRGB c) const { return valid && color == c; }
    void Remember(TRGB c, int found) { *this = {c, found, true}; }
    void Forget() { valid = false; }

    // The answer for c: the memo's, else search()'s, remembered. A search that raises
    // leaves the memo forgotten, so that the same query is searched again.
    template <class Search>
    int Ask(TRGB c, Search&& search) {
        if (Answers(c)) return index;
        Forget();
        Remember(c, search());
        return index;
    }
};

}  // namespace varnelo
