/*
 * Gives RecordBuffer its starting values and its look-up by name. Both are driven by the contact,
 * country and oblast field tables, so a member takes part only when a table row points at it.
 */
#include "data/record_buffer.h"

#include <utility>

#include "data/layouts.h"

namespace talvo {

RecordBuffer::RecordBuffer() {
  for (auto fields : {qsoFields(), countryFields(), oblastFields()})
    for (const FieldSpec& f : fields)
      if (f.variable) this->*f.variable = f.blank();
}

const store::Value* RecordBuffer::find(std::string_view name) const {
  // "M->CALL" is looked up as "CALL". A bare three-character "M->" is left unchanged.
  if (name.size() > 3 && store::caselessEquals(name.substr(0, 3), "M->")) name.remove_prefix(3);
  for (auto fields : {qsoFields(), countryFields(), oblastFields()})
    if (const FieldSpec* f = findField(fields, name); f && f->variable) return &(this->*f->variable);
  return nullptr;
}

store::Value* RecordBuffer::find(std::string_view name) {
  return const_cast<store::Value*>(std::as_const(*this).find(name));
}

}  // namespace talvo
