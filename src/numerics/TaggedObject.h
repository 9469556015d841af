/*
 * Keeps an object's integer tag and leaves printing to derived classes.
 */
#ifndef VESK_NUMERICS_TAGGEDOBJECT_H
#define VESK_NUMERICS_TAGGEDOBJECT_H

#include <iosfwd>

// Base of every object the model refers to by number.
class TaggedObject {
public:
    explicit TaggedObject(int tag) : theTag(tag) {}
    virtual ~TaggedObject() = default;

    virtual int getObjectSize();
    // Compares tags alone: objects of different classes, both tagged 5, are equal here.
    virtual bool operator==(const TaggedObject& other) const { return theTag == other.theTag; }
    virtual void Print(std::ostream& s, int flag = 0) = 0;

    int getTag() const { return theTag; }
    // Changes the number here only; a container keyed by the old tag is not told.
    void setTag(int newTag) { theTag = newTag; }

private:
    int theTag;
};

std::ostream& operator<<(std::ostream& s, TaggedObject& obj);

#endif
