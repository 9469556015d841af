// The contact classes: the template is compiled here once for each, and each
// class registers with its tag.

#include "elements/contact/ContactClasses.h"

#include "domain/ClassRegistry.h"
#include "elements/contact/ContactElementImpl.h"
#include "output/ElementClassTable.h"

// Token pasting joins the class name to its traits struct, so HardContact takes
// contact_traits::HardContactTraits, and a class whose traits are named otherwise does not
// compile. This is an explicit instantiation definition: it compiles the members whose bodies are
// visible at this point, hence the implementation header among the includes. The extern template
// in the header keeps other files from instantiating the classes themselves, so they link to the
// code made here.
#define VESK_INSTANTIATE_CONTACT(Class, Frame, Measure, Coupling, Normal, Shear) \
    template class ContactElement<Frame, Measure, Coupling, Normal, Shear, contact_traits::Class##Traits>;

// Classes come from this list and tags from the one below, so both must name the same classes: one
// without a tag gets no classTag definition, no factory and no class description. The tags are
// constant-initialised and so hold their values before the registrations run, in the order of the
// tag list, each factory before its description.
VESK_CONTACT_CLASSES(VESK_INSTANTIATE_CONTACT)

// The class tag of each contact class, X(Class, tag). Restart records and
// result files name the classes by these numbers.
#define VESK_CONTACT_CLASS_TAGS(X)    \
    X(HardContact, 86)                \
    X(SoftContact, 87)                \
    X(CoupledHardContact, 97)         \
    X(CoupledSoftContact, 98)         \
    X(HardContact_LEPPSM, 99)         \
    X(HardContact_NLHPSM, 100)        \
    X(HardContact_NLHSPSM, 101)       \
    X(ContactStick, 102)              \
    X(ForceBasedElasticContact, 103)  \
    X(CoupledHardContact_LEPPSM, 104) \
    X(CoupledHardContact_NLHPSM, 105) \
    X(CoupledHardContact_NLHSPSM, 106) \
    X(SoftContact_LEPPSM, 107)        \
    X(SoftContact_NLHPSM, 108)        \
    X(SoftContact_NLHSPSM, 109)       \
    X(CoupledSoftContact_LEPPSM, 110) \
    X(CoupledSoftContact_NLHPSM, 111) \
    X(CoupledSoftContact_NLHSPSM, 112) \
    X(CoupledBondedContact, 136)

#define VESK_REGISTER_CONTACT(Class, tag)                                                                  \
    const int contact_traits::Class##Traits::classTag = tag;                                               \
    namespace {                                                                                            \
    [[maybe_unused]] const bool vesk_registered_##Class =                                                  \
        class_registry::registerFactory<Element>(Class::classTag, #Class,                                  \
                                                 []() -> Element* { return new Class(); });                \
    [[maybe_unused]] const bool vesk_described_##Class =                                                   \
        element_class_table::add(Class::classTag, contactDescription<Class>());                           \
    }

VESK_CONTACT_CLASS_TAGS(VESK_REGISTER_CONTACT)
