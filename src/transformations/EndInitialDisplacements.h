#ifndef VESK_TRANSFORMATIONS_ENDINITIALDISPLACEMENTS_H
#define VESK_TRANSFORMATIONS_ENDINITIALDISPLACEMENTS_H

class Node;

// The displacements that the two end nodes already carry when a
// transformation first binds to them. They are the member's reference
// state: the transformation measures its deformation from them. Held in
// place (six doubles per end and a flag), so capturing and restoring them
// allocates nothing.
class EndInitialDisplacements {
public:
    // Reads both nodes' committed displacements (three translations, three
    // rotations), the first time only: an end whose six values are all zero
    // has none. Later calls, and calls after restore, read nothing.
    void captureOnce(Node& nodeI, Node& nodeJ);

    // True once captured from the nodes or restored from a record.
    bool checked() const { return isChecked; }
    bool present(int end) const { return has[end]; }
    // Entry dof (0 to 5) of end 0 (I) or 1 (J); 0 for an end without any.
    double operator()(int end, int dof) const { return has[end] ? values[end][dof] : 0.0; }

    // The six values of an end as a record holds them (zeros for none).
    void write(int end, double* to) const;
    // An end from six recorded values: taken only when one of them is not
    // zero, else the end keeps what it had. Marks the displacements checked.
    void read(int end, const double* from);

private:
    bool has[2] = {false, false};
    double values[2][6] = {};
    bool isChecked = false;
};

#endif
