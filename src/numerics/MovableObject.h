#ifndef VESK_NUMERICS_MOVABLEOBJECT_H
#define VESK_NUMERICS_MOVABLEOBJECT_H

// The restart transport and the factory that rebuilds objects from their
// class tags. Their definitions come with the restart files.
class Channel;
class FEM_ObjectBroker;

// Base of every class that can be written to and read back from a restart
// file: the record of a class is the sequence of channel operations that its
// sendSelf performs, and receiveSelf reads the same items in the same order.
class MovableObject {
public:
    explicit MovableObject(int classTag, int dbTag = 0) : classTag(classTag), dbTag(dbTag) {}
    virtual ~MovableObject() = default;

    int getClassTag() const { return classTag; }
    int getDbTag() const { return dbTag; }
    void setDbTag(int newTag) { dbTag = newTag; }

    // 0 on success, negative on failure. A class that is never written to a
    // restart file has an empty record: both answer 0 and move nothing.
    virtual int sendSelf(int /*commitTag*/, Channel& /*channel*/) { return 0; }
    virtual int receiveSelf(int /*commitTag*/, Channel& /*channel*/, FEM_ObjectBroker& /*broker*/) { return 0; }

private:
    int classTag;
    int dbTag;
};

#endif
