#pragma once
// The form a control sits on, for what goes through the form: its key
// preview and shortcuts, its tooltip.

#include "framework/control.h"

namespace corvelle {

class TForm;

// The form that contains `control` (the control itself when it is one); null
// for a control on no form.
TForm* FormOf(TControl& control);

}  // namespace corvelle
