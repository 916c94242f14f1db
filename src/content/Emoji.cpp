/*
 * Looks one scalar up in ICU's property tables; sequences of several scalars are not considered.
 */
#include "content/Emoji.h"

#include <unicode/uchar.h>

namespace zorva::content {

bool isPresentationEmoji(char32_t scalar) {
  const auto c = static_cast<UChar32>(scalar);
  return u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION) && u_hasBinaryProperty(c, UCHAR_EMOJI);
}

}  // namespace zorva::content
