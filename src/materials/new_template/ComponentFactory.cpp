#include "materials/new_template/ComponentFactory.h"

#include "domain/FEM_ObjectBroker.h"

namespace new_template {

Component* makeComponent(int classTag) {
    // Each component class registers its default object under its kind;
    // the tags of the five kinds do not overlap.
    if (Component* c = BrokerEntries<ElasticState>::make(classTag)) return c;
    if (Component* c = BrokerEntries<YieldFunction>::make(classTag)) return c;
    if (Component* c = BrokerEntries<PlasticFlow>::make(classTag)) return c;
    if (Component* c = BrokerEntries<ScalarEvolution>::make(classTag)) return c;
    return BrokerEntries<TensorEvolution>::make(classTag);
}

}  // namespace new_template
