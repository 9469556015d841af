#ifndef VESK_MATERIALS_MATERIAL_H
#define VESK_MATERIALS_MATERIAL_H

#include "numerics/MovableObject.h"
#include "numerics/TaggedObject.h"

class Information;

// Root of every material kind (uniaxial, three-dimensional, section,
// Cosserat): a tag and a class tag. The variable, parameter and response hooks
// answer -1 ("not known here") unless a material overrides them; registering
// a response answers 0, so a caller sees no error until it asks for the
// response itself. No default prints or touches its arguments.
class Material : public TaggedObject, public MovableObject {
public:
    Material(int tag, int classTag) : TaggedObject(tag), MovableObject(classTag) {}
    ~Material() override = default;

    virtual int setVariable(const char*) { return -1; }
    virtual int getVariable(int, double&) { return -1; }
    virtual int setParameter(const char**, int, Information&) { return -1; }
    virtual int updateParameter(int, Information&) { return -1; }
    virtual int setResponse(const char**, int, Information&) { return 0; }
    virtual int getResponse(int, Information&) { return -1; }
    virtual int startNewStage() { return 0; }
    virtual void update() {}
};

#endif
