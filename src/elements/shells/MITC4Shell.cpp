/*
 * Integrates the resisting force and tangent stiffness of a flat four-node shell over its Gauss
 * points, joining membrane, bending and tied shear strains with a penalty on the drilling
 * rotation. formFrame has to succeed first, since it sets the axes, local coordinates, offsets and
 * drillStiffness that form reads. One loop in form serves both formResidAndTangent, at the trial
 * state, and formInitialStiffness. The Traits argument picks the shear field, the printed labels
 * and whether self-weight loads are taken. The two variants are instantiated and registered at the
 * end.
 */
#include "elements/shells/MITC4Shell.h"

#include <iostream>

#include "domain/ClassRegistry.h"
#include "domain/ElementSelfWeight.h"
#include "domain/ElementalLoad.h"
#include "domain/Node.h"
#include "domain/RecordIO.h"
#include "elements/shells/NewShellMITC4.h"
#include "elements/shells/QuadShape.h"
#include "elements/shells/ShellMITC4.h"
#include "materials/sections/SectionForceDeformation.h"
#include "output/ElementClassTable.h"

template <class Traits>
MITC4Shell<Traits>::MITC4Shell(int tag, int node1, int node2, int node3, int node4, SectionForceDeformation& section)
    : FourNodeShellFrame(tag, Traits::classTag, Traits::name, node1, node2, node3, node4, section) {}

template <class Traits>
MITC4Shell<Traits>::MITC4Shell() : FourNodeShellFrame(Traits::classTag, Traits::name) {}

// The steps depend on their order: basisFrom fills the axes and localCoords, soundGeometry takes
// the Jacobian of those coordinates, and takeOffsets measures along axis3.
template <class Traits>
bool MITC4Shell<Traits>::formFrame() {
    double X[4][3];
    nodePositions(X);
    if (!cornersInOrder(X)) return false;
    // basisFrom only reports failure by its result, unlike the checks around it, so the message is
    // written here.
    if (!basisFrom(X)) {
        std::cerr << statementType() << " element " << getTag() << ": nodes " << nodeTags(0) << ", "
                  << nodeTags(1) << ", " << nodeTags(2) << ", " << nodeTags(3)
                  << " span no plane (they coincide or lie on one line)\n";
        return false;
    }
    if (!soundGeometry(X)) return false;
    takeOffsets(X);
    return drillingModulus(drillStiffness);
}

template <class Traits>
void MITC4Shell<Traits>::formResidAndTangent(Vector& R, Matrix* K) {
    form(&R, K, false);
}

namespace {
// Rows of the strain operator that are not zero in a column of the
// translations (0 to 2) and of the rotations (3 to 5).
constexpr int translationRows[5] = {0, 1, 2, 6, 7};
constexpr int rotationRows[5] = {3, 4, 5, 6, 7};
}  // namespace

// Rout and K may each be null, and only what is asked for is formed. Without Rout no displacements
// are read and no trial strain is set in the sections, so the initial stiffness can be formed
// without moving their trial state. With initial false and Rout null, the tangent would belong to
// whatever strain the sections last received.
template <class Traits>
void MITC4Shell<Traits>::form(Vector* Rout, Matrix* K, bool initial) {
    constexpr int n = NEN;
    const bool withTangent = K != nullptr;
    const bool withState = Rout != nullptr;
    // The Gauss loop only adds to the outputs, so they must start from zero.
    if (withTangent) K->Zero();
    if (withState) Rout->Zero();

    double shp[NGP][3][4], xsj[NGP], sx[2][2];
    for (int k = 0; k < NGP; ++k) quad4::shape2d(quad4::sg[k], quad4::tg[k], localCoords, shp[k], xsj[k], sx);
    mitc4::ShearOperators Bs;
    Traits::Shear::form(localCoords, shp, xsj, Bs);

    // The nodes' displacements since the shell joined the model.
    double u[n][NDF] = {};
    if (withState)
        for (int i = 0; i < n; ++i) {
            const Vector& d = nodePointers[i]->getTrialDisp();
            for (int p = 0; p < NDF; ++p) u[i][p] = d[p];
            lessActivation(i, u[i], NDF);
        }
    const bool links = warped();
    // The strain operators describe the flat element, so a warped one needs the displacements of
    // the projected nodes before any strain is formed.
    if (withState && links) linkToMeanPlane(u);

    double strainData[8];
    Vector strain(strainData, 8);
    double* Kd = withTangent ? K->getData() : nullptr;
    for (int k = 0; k < NGP; ++k) {
        const double dvol = quad4::wg[k] * xsj[k];
        // The nodes' strain operators (8 x 6 on their global DOFs) and
        // drilling rows.
        double B[n][8][NDF] = {};
        double Bd[n][NDF];
        for (int j = 0; j < n; ++j) {
            const double Nx = shp[k][0][j], Ny = shp[k][1][j], N = shp[k][2][j];
            for (int c = 0; c < 3; ++c) {
                // Multiplying by an axis component takes the local part of a global displacement
                // or rotation, so no separate rotation of the vectors or of K is needed. Rows 0 to
                // 2 are membrane strains, 3 to 5 curvatures, and 6 and 7 the tied shears.
                B[j][0][c] = Nx * axis1[c];
                B[j][1][c] = Ny * axis2[c];
                B[j][2][c] = Ny * axis1[c] + Nx * axis2[c];
                B[j][3][3 + c] = -Nx * axis2[c];
                B[j][4][3 + c] = Ny * axis1[c];
                B[j][5][3 + c] = Nx * axis1[c] - Ny * axis2[c];
                for (int r = 0; r < 2; ++r) {
                    B[j][6 + r][c] = Bs[k][j][r][0] * axis3[c];
                    B[j][6 + r][3 + c] = Bs[k][j][r][1] * axis1[c] + Bs[k][j][r][2] * axis2[c];
                }
                // The drilling strain is (v,x - u,y)/2 minus the rotation about axis3. A rigid
                // in-plane turn w gives u = -w y and v = w x, hence (w + w)/2 - w = 0, so the
                // penalty does not resist it.
                Bd[j][c] = -0.5 * Ny * axis1[c] + 0.5 * Nx * axis2[c];
                Bd[j][3 + c] = -N * axis3[c];
            }
        }
        SectionForceDeformation& section = *sections[k];
        if (withState) {
            double epsDrill = 0.0;
            strain.Zero();
            for (int j = 0; j < n; ++j)
                for (int p = 0; p < NDF; ++p) {
                    for (int r = 0; r < 8; ++r) strain[r] += B[j][r][p] * u[j][p];
                    epsDrill += Bd[j][p] * u[j][p];
                }
            // The strain has to be set before the resultants, and before the tangent further down,
            // so that both belong to the same trial state.
            section.setTrialSectionDeformation(strain);
            const Vector& s = section.getStressResultant();
            // Resultants times dvol, the moments negated (bending block of
            // the transposed operator).
            double stress[8];
            for (int r = 0; r < 8; ++r) stress[r] = (r >= 3 && r <= 5 ? -dvol : dvol) * s[r];
            const double tauDrill = drillStiffness * epsDrill * dvol;
            for (int j = 0; j < n; ++j)
                for (int p = 0; p < NDF; ++p) {
                    const int* rows = p < 3 ? translationRows : rotationRows;
                    double sum = tauDrill * Bd[j][p];
                    for (int a = 0; a < 5; ++a) sum += B[j][rows[a]][p] * stress[rows[a]];
                    (*Rout)[NDF * j + p] += sum;
                }
        }
        if (!withTangent) continue;

        const Matrix& D = initial ? section.getInitialTangent() : section.getSectionTangent();
        const double* Dd = D.getData();
        double dd[8][8];
        for (int r = 0; r < 8; ++r) {
            // Only the rows are negated, as for the resultants above; the strains keep their sign,
            // so the columns do too. This keeps K the derivative of the force formed in the same
            // loop.
            const double f = r >= 3 && r <= 5 ? -dvol : dvol;
            for (int c = 0; c < 8; ++c) dd[r][c] = f * Dd[8 * c + r];
        }
        // DB_m = dd B_m, kept as DB[m][r][q] (q contiguous for the loop below);
        // each entry sums the five rows of B_m that column q reaches.
        double DB[n][8][NDF];
        // DB depends on the column node alone, so it is formed once here and reused for the four
        // row nodes below.
        for (int m = 0; m < n; ++m)
            for (int q = 0; q < NDF; ++q) {
                const int* rows = q < 3 ? translationRows : rotationRows;
                double acc[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
                for (int a = 0; a < 5; ++a) {
                    const int c = rows[a];
                    const double b = B[m][c][q];
                    for (int r = 0; r < 8; ++r) acc[r] += dd[r][c] * b;
                }
                for (int r = 0; r < 8; ++r) DB[m][r][q] = acc[r];
            }
        // Block (j, m) of K: row p of B_j^T DB_m plus the drilling term, the
        // six columns q summed side by side (independent sums).
        const double drill = drillStiffness * dvol;
        // All sixteen node blocks are formed rather than mirrored, so a section tangent that is
        // not symmetric is carried over as it is.
        for (int j = 0; j < n; ++j)
            for (int m = 0; m < n; ++m)
                for (int p = 0; p < NDF; ++p) {
                    const int* rows = p < 3 ? translationRows : rotationRows;
                    double acc[NDF];
                    const double bd = drill * Bd[j][p];
                    for (int q = 0; q < NDF; ++q) acc[q] = bd * Bd[m][q];
                    for (int a = 0; a < 5; ++a) {
                        const double b = B[j][rows[a]][p];
                        const double* row = DB[m][rows[a]];
                        for (int q = 0; q < NDF; ++q) acc[q] += b * row[q];
                    }
                    // K is stored by columns, so stepping one column moves NDOF entries. For j =
                    // 1, m = 2, p = 3, q = 4 the entry is row 9, column 16, at 288 + 9 + 96 = 393
                    // = 16 * 24 + 9.
                    double* entry = Kd + static_cast<long>(NDF * m) * NDOF + NDF * j + p;
                    for (int q = 0; q < NDF; ++q) entry[static_cast<long>(q) * NDOF] += acc[q];
                }
    }
    if (!links) return;
    // Force and tangent go back to the real nodes only after the whole sum, using the same links
    // as the displacements, so that they stay consistent with each other.
    if (withState) linkToNodes(*Rout);
    if (withTangent) linkToNodes(*K);
}

template <class Traits>
void MITC4Shell<Traits>::formInitialStiffness(Matrix& K) {
    form(nullptr, &K, true);
}

// Adds the load to those already held in elementLoad and returns 0; a load of another type, or any
// load when the Traits take no self-weight, gets a message and -1 with elementLoad unchanged.
template <class Traits>
int MITC4Shell<Traits>::addLoad(ElementalLoad* load, double loadFactor) {
    if constexpr (Traits::acceptsSelfWeight) {
        int type = 0;
        const Vector& data = load->getData(type, loadFactor);
        if (type == ElementSelfWeight::classTag) {
            // The stored acceleration is replaced by each load, while the forces it produces
            // accumulate.
            for (int c = 0; c < 3; ++c) bodyAcceleration[c] = data(c);
            double force[NDOF];
            Vector bforce(force, NDOF);
            formBodyForce(loadFactor, bforce);
            // The vector is made at the first load, so an element that carries none holds no
            // storage for it.
            if (!elementLoad) elementLoad = std::make_unique<Vector>(NDOF);
            *elementLoad += bforce;
            return 0;
        }
    } else {
        (void)load;
        (void)loadFactor;
    }
    std::cerr << Traits::name << "::addLoad - load type unknown for ele with tag: " << getTag() << "\n";
    return -1;
}

// Multiplies the mass matrix by one acceleration common to all nodes, scaled by loadFactor. A
// detached element yields zeros.
template <class Traits>
void MITC4Shell<Traits>::formBodyForce(double loadFactor, Vector& bforce) {
    bforce.Zero();
    if (!attached) return;
    const Matrix& M = getMass();
    for (int r = 0; r < NDOF; ++r) {
        double sum = 0.0;
        // Only the translation columns count: 0 to 2, 6 to 8, 12 to 14 and 18 to 20.
        for (int i = 0; i < NEN; ++i)
            for (int c = 0; c < 3; ++c) sum += M(r, NDF * i + c) * bodyAcceleration[c] * loadFactor;
        bforce[r] = sum;
    }
}

// The frame's record with a Vector of the drilling stiffness and the four
// damping factors.
template <class Traits>
void MITC4Shell<Traits>::record(RecordIO& r) {
    // One layout serves both directions, so the order of entries filled here must match the order
    // they are taken out below.
    Vector data(5);
    if (r.sending()) {
        data(0) = drillStiffness;
        data(1) = getDamping_a0();
        data(2) = getDamping_a1();
        data(3) = getDamping_a2();
        data(4) = getDamping_a3();
    }
    FrameRecord read;
    recordFrame(r, read, data, nullptr);
    // Sending ends here. A failed read also returns before anything is assigned, leaving the
    // element as it was.
    if (!r.receiving() || !r.ok()) return;
    takeFrame(read);
    // This value holds until formFrame next runs, which computes the modulus anew from the
    // section.
    drillStiffness = data(0);
    restoreDamping(r, read, data(1), data(2), data(3), data(4));
}

template <class Traits>
void MITC4Shell<Traits>::Print(std::ostream& s, int flag) {
    if (printRows(s, flag, Traits::elLabel, Traits::propLabel)) return;
    printNodes(s, flag, Traits::title);
}

// The member bodies are visible only in this source file, so each Traits type needs its
// instantiation here; a new variant without one would fail to link.
template class MITC4Shell<NewShellMITC4Traits>;
template class MITC4Shell<ShellMITC4Traits>;

// The two classes register with their tags, beyond the result file's table of
// class tags 0 to 136 (the writer finds them by their tags). The result file
// sees a shell of four nodes of six DOFs, without Gauss-point or element
// outputs.
#define VESK_REGISTER_MITC4(Class, tag)                                                                     \
    const int Class##Traits::classTag = tag;                                                                \
    namespace {                                                                                             \
    [[maybe_unused]] const bool vesk_registered_##Class = class_registry::registerFactory<Element>(          \
        Class::classTag, #Class, []() -> Element* { return new Class(); });                                 \
    [[maybe_unused]] const bool vesk_described_##Class = element_class_table::add(                          \
        Class::classTag, ElementDescription{.family = 1, .nodes = Class::NEN, .dofs_per_node = Class::NDF,  \
                                            .gauss_points = 0, .outputs = 0});                              \
    }

// Each use defines the class tag from a constant, so it is set before the registrations run during
// static initialization. The two bools exist only for their initializers, and the class name in
// their identifiers keeps the two uses apart. The factory makes an empty element, to be filled by
// record.
VESK_REGISTER_MITC4(ShellMITC4, 2024)
VESK_REGISTER_MITC4(NewShellMITC4, 2025)
