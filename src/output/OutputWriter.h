/*
 * Declares pure virtual calls for a mesh and its results; ResultOutput announces the mesh sizes
 * first, then sends nodes and elements, and afterwards places step values by dataset and row.
 */
#ifndef VESK_OUTPUT_OUTPUTWRITER_H
#define VESK_OUTPUT_OUTPUTWRITER_H

#include <cstdint>
#include <string>
#include <vector>

class Vector;
class ID;
class Matrix;

// The interface through which the model hands its mesh and its results to a
// result file. One implementation exists: H5OutputWriter.
class OutputWriter {
public:
    virtual int setTime(float time) = 0;
    // Counts and largest tags are separate because tags may have gaps: nodes 1, 2 and 10 give a
    // count of 3 and a maximum of 10.
    virtual int writeGlobalMeshData(unsigned int number_of_nodes, unsigned int number_of_elements,
                                    unsigned int max_node_tag, unsigned int max_element_tag,
                                    unsigned int number_of_dofs, unsigned int number_of_element_outputs,
                                    unsigned int number_of_gauss_points, unsigned int connectivity_size) = 0;
    virtual int writeNodeMeshData(int tag, const Vector& coordinates, int ndofs) = 0;
    virtual int writeElementMeshData(int tag, const ID& nodes, int material_tag,
                                     const Matrix& gauss_coordinates, int class_tag) = 0;
    virtual int writeMaterialMeshData(int index, std::string description) = 0;
    virtual int writeDisplacements(int node_tag, const Vector& values, int n) = 0;
    virtual int writeSupportReactions(int n, const std::vector<float>& values) = 0;
    virtual int writeElementOutput(int element_tag, const std::vector<float>& values, int n) = 0;
    virtual int writeGaussOutput(int element_tag, const std::vector<float>& values, int n) = 0;
    // The caller keeps the row: after a node with 3 DOFs at row 0, the next node starts at row 3.
    virtual int StepOutput(std::int64_t dataset, const Vector& values, int row, int n) = 0;
    virtual int StepOutput(std::int64_t dataset, const std::vector<float>& values, int row, int n) = 0;

protected:
    // Protected and non-virtual, so an implementation cannot be deleted through this interface;
    // its owner must hold the concrete type.
    ~OutputWriter() = default;
};

#endif
