#ifndef VESK_MATERIALS_NEW_TEMPLATE_COMPONENTFACTORY_H
#define VESK_MATERIALS_NEW_TEMPLATE_COMPONENTFACTORY_H

#include "materials/new_template/Components.h"

namespace new_template {
// A default component of a class tag (indices zero, in the class's count),
// for a restart record to fill; null for an unknown tag.
Component* makeComponent(int classTag);
}  // namespace new_template

#endif
