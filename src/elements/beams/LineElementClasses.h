#ifndef VESK_ELEMENTS_BEAMS_LINEELEMENTCLASSES_H
#define VESK_ELEMENTS_BEAMS_LINEELEMENTCLASSES_H

// Enters an empty element of each line-element class of this folder (truss,
// shear column, the two links, the bearing, the displacement-based
// beam-column, the elastic beams) in the object broker. A program
// that reads restart files calls it, which also keeps the classes' files in
// the program; it runs once however often it is called.
void registerLineElementClasses();

#endif
