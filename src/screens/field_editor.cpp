#include "screens/field_editor.h"

void editField(Workspace&) {}
