#ifndef VESK_MATERIALS_ND_MATERIALSTATEMENTTYPES_H
#define VESK_MATERIALS_ND_MATERIALSTATEMENTTYPES_H

#include <string>

// Where two material statements make one class (DruckerPrager and
// DruckerPragerVonMises), the statement that made material `tag` notes its
// type word (a string of static storage) with the material's class tag; the
// messages of the material and of its Gauss-point copies (which share its
// tag) read it. A material made under the tag since, of another class, is
// not named by the note.
void noteMaterialStatement(int tag, int classTag, const char* type);
// The type word of the statement that made material `tag` of class
// `classTag`, named `className`: the type its statement noted, else
// materialStatementType(className).
std::string materialStatementTypeOf(int tag, int classTag, const std::string& className);
// The same for a three-dimensional material, its class's name read from the
// class list by its class tag ("class tag N" where it is not listed).
std::string materialStatementTypeOf(int tag, int classTag);

// While a statement of type `type` (a string of static storage) makes
// material `tag`, the messages of that material name `type`: a refusal at the
// statement (constants, an integration algorithm it does not take) comes
// before the material is noted as made.
class MaterialStatementInProgress {
public:
    MaterialStatementInProgress(int tag, const char* type);
    ~MaterialStatementInProgress();
    MaterialStatementInProgress(const MaterialStatementInProgress&) = delete;
    MaterialStatementInProgress& operator=(const MaterialStatementInProgress&) = delete;

private:
    int previousTag;
    const char* previousType;
};

#endif
