/*
 * Opens a DOS text and notes its length for size().
 */
#include "z3k/line_buffer.h"

namespace z3k {

bool LineBuffer::Open(std::string_view dos_path) {
  line_.clear();
  if (!text_.Open(dos_path))
    return false;
  size_ = text_.Size();
  return true;
}

}  // namespace z3k
