// The Domain's tag-keyed stores of wave fields, random objects and
// polynomial-chaos tables, its named groups, and the walk over every
// single-point constraint of the model.
#include <iostream>
#include <type_traits>
#include <utility>

#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/LoadPattern.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"

namespace {
// Every store message: the first text, the tag, a line end and the second text.
void storeMessage(const char* first, int tag, const char* second) {
    // The tag ends the first line of output and the second text has the next line to itself.
    // std::endl also flushes, so the message is out before the caller goes on.
    std::cerr << first << tag << "\n" << second << std::endl;
}

// The field moves into the store only when the tag is free, so that a
// refused field stays with the caller; other values are copied.
template <class Value, class Arg>
int storeAdd(std::unordered_map<int, Value>& store, int tag, Arg&& value, const char* first, const char* second) {
    // The test has to come before emplace: an unordered_map may build its entry from the argument
    // before it finds the key taken, and a moved field would then be lost with the refused entry.
    if (store.count(tag) != 0) {
        storeMessage(first, tag, second);
        return -1;
    }
    // Arg is deduced from the call: std::move(field) arrives as an rvalue and is moved in, while a
    // named vector or pointer arrives as an lvalue and is copied. Success is 1 here, not the 0
    // that the group methods below return.
    store.emplace(tag, std::forward<Arg>(value));
    return 1;
}

// The two overloads let one storeGet body serve stores of plain pointers and stores of owning
// handles; the return type of storeGet is worked out from whichever overload fits.
template <class T>
T* rawPointer(T* p) { return p; }
// Only the address is given out; the handle in the store keeps the ownership.
template <class T>
T* rawPointer(const Domain::Owned<T>& p) { return p.get(); }

// Pointer stores: null after the message for an absent tag.
template <class Value>
auto storeGet(std::unordered_map<int, Value>& store, int tag, const char* first, const char* second)
    -> decltype(rawPointer(store.begin()->second)) {
    // find is used and not operator[], which would insert an entry for an absent tag, so that a
    // later add under that tag would be refused.
    auto it = store.find(tag);
    if (it == store.end()) {
        storeMessage(first, tag, second);
        return nullptr;
    }
    // For a store of owning handles the caller must not delete this pointer, and it must not
    // outlive the entry unless the handle was taken out by a removal.
    return rawPointer(it->second);
}

// Vector stores: an empty vector after the message for an absent tag.
std::vector<int> storeGet(std::unordered_map<int, std::vector<int>>& store, int tag, const char* first,
                          const char* second) {
    // This overload is needed because rawPointer takes no vector, which rules the template above
    // out for these stores.
    auto it = store.find(tag);
    if (it == store.end()) {
        storeMessage(first, tag, second);
        return {};
    }
    // The caller gets a copy, so changing it leaves the store as it was. A vector stored empty
    // looks the same to the caller as an absent tag; only the message tells them apart.
    return it->second;
}

// What a failed removal returns: a null pointer, an empty vector or an empty owning handle,
// according to the type the store holds.
template <class Value>
Value noValue() {
    // The choice is made at compile time because neither form fits every store: a handle that
    // carries its deleter as a function pointer has no default constructor, and a plain pointer
    // cannot be built from two arguments. The null deleter is never called, as the handle holds no
    // object.
    if constexpr (std::is_default_constructible_v<Value>)
        return Value{};
    else
        return Value(nullptr, nullptr);
}

template <class Value>
Value storeRemove(std::unordered_map<int, Value>& store, int tag, Domain& domain, const char* first,
                  const char* second) {
    // One search serves both the test and the erase below, which goes by the iterator.
    auto it = store.find(tag);
    if (it == store.end()) {
        storeMessage(first, tag, second);
        return noValue<Value>();
    }
    // Reached only when the tag was found, so a refused removal does not report a change to the
    // domain. storeAdd makes no such call.
    domain.domainChange();
    // The value has to leave the entry before the erase, which destroys what the entry still
    // holds; for an owning handle that would take the object with it.
    Value value = std::move(it->second);
    store.erase(it);
    return value;
}
}  // namespace

// The handle comes in by reference so that the caller can still use it after a -1; after a 1 the
// store owns the field and the caller's handle is given up.
int Domain::addWaveField(int tag, Owned<WaveField>& field) {
    return storeAdd(waveFields, tag, std::move(field), " ERROR!!! Domain::addWaveField - failed to add waveField # ",
                    " the wave field tag already exists!! ");
}

WaveField* Domain::getWaveField(int tag) {
    return storeGet(waveFields, tag, " ERROR!!! Domain::getWaveField - failed to get waveField # ",
                    " the wave field tag does NOT exists!! ");
}

// Ownership passes to the caller with the returned handle. For an absent tag the handle is empty,
// so it must be tested before use.
Domain::Owned<WaveField> Domain::removeWaveField(int tag) {
    return storeRemove(waveFields, tag, *this, " ERROR!!! Domain::removeWaveField - failed to remove waveField # ",
                       " the wave field tag does NOT exists!! ");
}

// These fields have a store of their own, so a tag used in waveFields is still free here: tag 3
// can name one field of each kind.
int Domain::addInclineWaveField(int tag, Owned<InclinePlaneWaveField>& field) {
    return storeAdd(inclineWaveFields, tag, std::move(field),
                    " ERROR!!! Domain::addInclineWaveField - failed to add InclinePlaneWaveField # ",
                    " the wave field tag already exists!! ");
}

InclinePlaneWaveField* Domain::getInclineWaveField(int tag) {
    return storeGet(inclineWaveFields, tag,
                    " ERROR!!! Domain::getInclineWaveField - failed to get InclinePlaneWaveField # ",
                    " the wave field tag does NOT exists!! ");
}

Domain::Owned<InclinePlaneWaveField> Domain::removeInclineWaveField(int tag) {
    return storeRemove(inclineWaveFields, tag, *this,
                       " ERROR!!! Domain::removeInclineWaveField - failed to remove InclinePlaneWaveField # ",
                       " the wave field tag does NOT exists!! ");
}

// The store keeps just the pointer. A null pointer is accepted too, and getRandomVariable then
// returns null for that tag without a message.
int Domain::addRandomVariable(int tag, RandomVariable* variable) {
    return storeAdd(randomVariables, tag, variable,
                    " ERROR!!! Domain::addRandomVariable - failed to add addRandomVariable # ",
                    " the random variable tag already exists!! ");
}

RandomVariable* Domain::getRandomVariable(int tag) {
    return storeGet(randomVariables, tag, " ERROR!!! Domain::getRandomVariable - failed to get RandomVariable # ",
                    " The  random variable tag does NOT exists!! ");
}

// Erasing the entry does not delete the object behind a plain pointer; the caller gets that
// pointer back and the object lives on.
RandomVariable* Domain::removeRandomVariable(int tag) {
    return storeRemove(randomVariables, tag, *this,
                       " ERROR!!! Domain::removeRandomVariable - failed to remove RandomVariable # ",
                       " The random variable tag does NOT exists!! ");
}

int Domain::addRandomField(int tag, RandomField* field) {
    return storeAdd(randomFields, tag, field, " ERROR!!! Domain::addRandomField - failed to add RandomField # ",
                    " the random field tag already exists!! ");
}

RandomField* Domain::getRandomField(int tag) {
    return storeGet(randomFields, tag, " ERROR!!! Domain::getRandomField - failed to get RandomField # ",
                    " The  random field tag does NOT exists!! ");
}

RandomField* Domain::removeRandomField(int tag) {
    return storeRemove(randomFields, tag, *this,
                       " ERROR!!! Domain::removeRandomField - failed to remove RandomField # ",
                       " The random field tag does NOT exists!! ");
}

// Triple and double products have the same table type but separate stores, so one tag can be used
// in both, and a lookup in one does not see the other.
int Domain::addTripleProduct(int tag, ProductTable* table) {
    return storeAdd(tripleProducts, tag, table,
                    " ERROR!!! Domain::addTripleProduct - failed to add triple product # ",
                    " the triple product tag already exists!! ");
}

Domain::ProductTable* Domain::getTripleProduct(int tag) {
    return storeGet(tripleProducts, tag, " ERROR!!! Domain::getTripleProduct - failed to get TripleProduct # ",
                    " The TripleProduct tag does NOT exists!! ");
}

Domain::ProductTable* Domain::removeTripleProduct(int tag) {
    return storeRemove(tripleProducts, tag, *this,
                       " ERROR!!! Domain::removeTripleProduct - failed to remove TripleProduct # ",
                       " The TripleProduct tag does NOT exists!! ");
}

int Domain::addDoubleProduct(int tag, ProductTable* table) {
    return storeAdd(doubleProducts, tag, table,
                    " ERROR!!! Domain::addDoubleProduct - failed to add Double product # ",
                    " the Double product tag already exists!! ");
}

Domain::ProductTable* Domain::getDoubleProduct(int tag) {
    return storeGet(doubleProducts, tag, " ERROR!!! Domain::getDoubleProduct - failed to get DoubleProduct # ",
                    " The DoubleProduct tag does NOT exists!! ");
}

Domain::ProductTable* Domain::removeDoubleProduct(int tag) {
    return storeRemove(doubleProducts, tag, *this,
                       " ERROR!!! Domain::removeDoubleProduct - failed to remove DoubleProduct # ",
                       " The DoubleProduct tag does NOT exists!! ");
}

// The values are copied although they come in by a non-const reference, so the caller's vector is
// unchanged and later edits to it do not reach the store.
int Domain::addResponsePCSelfDoubleProduct(int tag, std::vector<int>& values) {
    return storeAdd(responsePCSelfDoubleProducts, tag, values,
                    " ERROR!!! Domain::addResponsePCSelfDoubleProduct - failed to add response PC self double product # ",
                    " the response PC self double product tag already exists!! ");
}

std::vector<int> Domain::getResponsePCSelfDoubleProduct(int tag) {
    return storeGet(responsePCSelfDoubleProducts, tag,
                    " ERROR!!! Domain::getResponsePCSelfDoubleProduct - failed to get ResponsePCSelfDoubleProduct # ",
                    " The ResponsePCSelfDoubleProduct tag does NOT exists!! ");
}

// The vector is moved out of its entry and not copied, unlike in the getter; afterwards the tag is
// free for a new add.
std::vector<int> Domain::removeResponsePCSelfDoubleProduct(int tag) {
    return storeRemove(responsePCSelfDoubleProducts, tag, *this,
                       " ERROR!!! Domain::removeResponsePCSelfDoubleProduct() - failed to remove ResponsePCSelfDoubleProduct # ",
                       " The ResponsePCSelfDoubleProduct tag does NOT exists!! ");
}

int Domain::addTripleProduct_PC1Variance(int tag, std::vector<int>& values) {
    return storeAdd(tripleProductPC1Variances, tag, values,
                    " ERROR!!! Domain::addTripleProduct_PC1Variance - failed to add triple product PC1 variance # ",
                    " triple product PC1 variance already exists!! ");
}

std::vector<int> Domain::getTripleProduct_PC1Variance(int tag) {
    return storeGet(tripleProductPC1Variances, tag,
                    " ERROR!!! Domain::getTripleProduct_PC1Variance - failed to get TripleProduct_PC1Variance # ",
                    " The TripleProduct_PC1Variance tag does NOT exists!! ");
}

std::vector<int> Domain::removeTripleProduct_PC1Variance(int tag) {
    return storeRemove(tripleProductPC1Variances, tag, *this,
                       " ERROR!!! Domain::removeTripleProduct_PC1Variance() - failed to remove TripleProduct_PC1Variance # ",
                       " The TripleProduct_PC1Variance tag does NOT exists!! ");
}

// An add does not replace or extend what a tag holds: with values under tag 2, a second add for
// tag 2 returns -1 and the first values stay.
int Domain::addTripleProduct_basesize(int tag, std::vector<int>& values) {
    return storeAdd(tripleProductBaseSizes, tag, values,
                    " ERROR!!! Domain::addTripleProduct_basesize - failed to add triple product base size # ",
                    " triple product base size already exists!! ");
}

std::vector<int> Domain::getTripleProduct_basesize(int tag) {
    return storeGet(tripleProductBaseSizes, tag,
                    " ERROR!!! Domain::getTripleProduct_basesize - failed to get TripleProduct_basesize # ",
                    " The TripleProduct_basesize tag does NOT exists!! ");
}

std::vector<int> Domain::removeTripleProduct_basesize(int tag) {
    return storeRemove(tripleProductBaseSizes, tag, *this,
                       " ERROR!!! Domain::removeTripleProduct_basesize() - failed to remove TripleProduct basesize # ",
                       " The TripleProduct basesize tag does NOT exists!! ");
}

int Domain::addSobolSensitivityDimensionGroup(int tag, std::vector<int>& values) {
    return storeAdd(sobolDimensionGroups, tag, values,
                    " ERROR!!! Domain::addSobolSensitivityDimensionGroup - failed to add Sobol sensitivity dimension group # ",
                    " Sobol sensitivity dimension group tag already exists!! ");
}

std::vector<int> Domain::getSobolSensitivityDimensionGroup(int tag) {
    return storeGet(sobolDimensionGroups, tag,
                    " ERROR!!! Domain::getSobolSensitivityDimensionGroup - failed to get SobolSensitivityDimensionGroup # ",
                    " The SobolSensitivityDimensionGroup tag does NOT exists!! ");
}

// ------------------------------------------------------------------ named groups

Physical_Group_Container* Domain::groupsOf(const std::string& kind) {
    // The kind must match exactly, case included. Any other text gives null, which each caller
    // below tests before it uses the container.
    if (kind == "node") return &nodeGroups;
    if (kind == "element") return &elementGroups;
    return nullptr;
}

namespace {
// Turns the containers' true or false into 0 for done and -1 for not done.
int groupResult(bool done) { return done ? 0 : -1; }
}  // namespace

int Domain::define_physical_group(std::string name, std::string kind) {
    auto* groups = groupsOf(kind);
    // The null test must stand first: && then skips the call for an unknown kind, and the result
    // is -1 with no message from here.
    return groupResult(groups != nullptr && groups->definePhysicalGroup(name));
}

int Domain::remove_physical_group(std::string name, std::string kind) {
    auto* groups = groupsOf(kind);
    return groupResult(groups != nullptr && groups->removePhysicalGroup(name));
}

int Domain::add_item_to_physical_group(std::string name, std::string kind, std::vector<int> tags) {
    auto* groups = groupsOf(kind);
    // The tags came in by value, so this method's own copy can be moved on and the caller's list
    // is untouched.
    return groupResult(groups != nullptr && groups->addToPhysicalGroup(name, std::move(tags)));
}

int Domain::add_item_to_physical_group(std::string name, std::string kind, std::set<int> tags) {
    auto* groups = groupsOf(kind);
    return groupResult(groups != nullptr && groups->addToPhysicalGroup(name, std::move(tags)));
}

int Domain::print_physical_group(std::string name, std::string kind) {
    auto* groups = groupsOf(kind);
    return groupResult(groups != nullptr && groups->printPhysicalGroup(name));
}

std::set<int> Domain::get_physical_group(std::string name, std::string kind) {
    auto* groups = groupsOf(kind);
    // An unknown kind gives an empty set and no error code, so the caller cannot tell it from a
    // group without items.
    return groups != nullptr ? groups->getPhysicalGroupSet(name) : std::set<int>{};
}

int Domain::check_physical_group_item(std::string kind, int tag) {
    // Looks the tag up in the model itself, not in a group. A kind other than the two tested here
    // goes through to the 0 at the end.
    if (kind == "node" && getNode(tag) == nullptr) {
        std::cerr << " Node Tag " << tag << " Not Found " << std::endl;
        return -1;
    }
    if (kind == "element" && getElement(tag) == nullptr) {
        std::cerr << " Element Tag " << tag << " Not Found " << std::endl;
        return -1;
    }
    return 0;
}

// ------------------------------------------------------------------ all constraints

void SingleDomAllSP_Iter::reset() {
    // The walk keeps the addresses of iterators handed out by reference, so it advances those very
    // iterators and has no position of its own in them.
    domainSPIter = &ownerDomain.getSPs();
    patternIter = &ownerDomain.getLoadPatterns();
    // The first pattern is fetched ahead, so that the walk can go straight to its constraints when
    // the domain's own run out. Without a pattern, patternSPIter is not set here; the walk does
    // not read it while currentPattern is null.
    currentPattern = (*patternIter)();
    if (currentPattern != nullptr) patternSPIter = &currentPattern->getSPs();
    domainSPsDone = false;
}

// Gives the domain's own constraints first, then those of each load pattern in turn, then null.
// With A and B in the domain, a first pattern that has none and a second that has C, successive
// calls return A, B, C and null.
SP_Constraint* SingleDomAllSP_Iter::operator()() {
    if (!domainSPsDone) {
        if (SP_Constraint* sp = (*domainSPIter)()) return sp;
        // Remembered between calls, so that the finished domain iterator is not asked again.
        domainSPsDone = true;
    }
    while (currentPattern != nullptr) {
        // A pattern without constraints, or one used up, gives null here, and the same call moves
        // on to the next pattern; the caller never sees a null between two patterns.
        if (SP_Constraint* sp = (*patternSPIter)()) return sp;
        currentPattern = (*patternIter)();
        // Leaving currentPattern null keeps the walk at its end: further calls skip both parts and
        // return null until reset() starts it anew.
        if (currentPattern == nullptr) return nullptr;
        patternSPIter = &currentPattern->getSPs();
    }
    return nullptr;
}
