/*
 * Finds a control's form by walking parent links, not owners, starting with the control itself.
 */
#include "framework/form_of.h"

#include "framework/forms.h"

namespace corvelle {

TForm* FormOf(TControl& control) {
  for (TControl* c = &control; c != nullptr; c = c->Parent()) {
    if (auto* form = dynamic_cast<TForm*>(c)) return form;
  }
  return nullptr;
}

}  // namespace corvelle
