// The contact classes: the template is compiled here once for each.

#include "elements/contact/ContactClasses.h"

#include "domain/FEM_ObjectBroker.h"
#include "elements/contact/ContactElementImpl.h"
#include "output/ElementClassDescription.h"

namespace {

// True when the result writer's description of the class tag (a contact of
// two nodes, DOFs per node, no Gauss points, element outputs) is what the
// class is built from.
template <class Contact>
constexpr bool describedAsBuilt() {
    constexpr ElementClassInfo info = elementClassInfo(Contact::classTag);
    // The file records node 2's DOF count; a class may write fewer outputs
    // to the file than it gives (ClassTraits::fileOutputs).
    constexpr int fileOutputs = [] {
        if constexpr (requires { Contact::ClassTraits::fileOutputs; })
            return Contact::ClassTraits::fileOutputs;
        else
            return Contact::elementOutputs;
    }();
    return info.in_table && info.family == 2 && info.nodes == Contact::NEN && info.gauss_points == 0 &&
           info.dofs_per_node == Contact::CouplingPolicy::dofsAtNode[1] && info.outputs == fileOutputs;
}

}  // namespace

#define VESK_INSTANTIATE_CONTACT(Class, Frame, Measure, Coupling, Normal, Shear)                   \
    template class ContactElement<Frame, Measure, Coupling, Normal, Shear, contact_traits::Class##Traits>; \
    static_assert(describedAsBuilt<Class>(), #Class " is not built as the class description says");

VESK_CONTACT_CLASSES(VESK_INSTANTIATE_CONTACT)

#define VESK_REGISTER_CONTACT(Class, Frame, Measure, Coupling, Normal, Shear) \
    BrokerEntries<Element>::add(Class::classTag, []() -> Element* { return new Class(); });

void registerContactClasses() {
    static const bool registered = [] {
        VESK_CONTACT_CLASSES(VESK_REGISTER_CONTACT)
        return true;
    }();
    (void)registered;
}

namespace {
// Also at start-up, for programs that make contacts without calling
// registerContactClasses.
const bool registeredAtStart = (registerContactClasses(), true);
}  // namespace
