#pragma once

namespace zorva::content {

// True when the scalar has both the Unicode properties Emoji and
// Emoji_Presentation (it draws as a pictograph without a variation selector).
bool isPresentationEmoji(char32_t scalar);

}  // namespace zorva::content
