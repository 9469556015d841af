// Result output against the work of the steps it records, measured in the same run.
//
// The model: a structured block of eight-node bricks (class tag 2, eight Gauss
// points) with about 100,000 nodes of 3 DOFs. Every output step prescribes a
// travelling shear wave at the nodes and then does what an analysis step does
// to the elements: a number of Newton iterations (default 2), each updating
// every element (strain, stress and internal force at its Gauss points) and
// forming its 24x24 tangent, then commits the model and calls
// Domain::output_step with the default output switches of a stage
// (displacements, accelerations, element and Gauss-point output, energies)
// and the default deflate level 5. The solution of the system of equations is
// left out, so the printed fraction output / (output + step work) is an upper
// bound of the fraction in a real run.
//
// Usage: bench_output_step [steps=200] [cells per side=45] [iterations=2]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "output/ResultOutput.h"
#include "domain/SP_Constraint.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

constexpr int kNodes = 8;
constexpr int kGauss = 8;
// This is 1/sqrt(3), the abscissa of the two-point Gauss rule. Both weights of that rule are 1,
// which is why geometry() can store the bare determinant as the integration weight.
constexpr double kG = 0.5773502691896257;
// Corners run counter-clockwise round the lower face, then round the upper one. The tag list built
// in runAtLevel follows the same order; a different order there would twist the brick or turn the
// Jacobian determinant negative.
const double kCorner[kNodes][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                   {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

// Shape-function derivatives in the parent brick at the 2x2x2 Gauss points.
struct ParentDerivatives {
    // Indexed by Gauss point, node and parent direction. The loops below number the points as 4r +
    // 2s + t, so point 5 has r = 1, s = 0, t = 1.
    double dN[kGauss][kNodes][3];
    ParentDerivatives() {
        int gp = 0;
        for (int r = 0; r < 2; ++r)
            for (int s = 0; s < 2; ++s)
                for (int t = 0; t < 2; ++t, ++gp) {
                    const double xi[3] = {r ? kG : -kG, s ? kG : -kG, t ? kG : -kG};
                    for (int a = 0; a < kNodes; ++a)
                        for (int i = 0; i < 3; ++i) {
                            // The shape function is the product of (1 + corner * xi) over three
                            // directions, divided by 8. Differentiating along i replaces that
                            // factor by the corner sign and keeps the other two. For node 0,
                            // direction 0 at point 0 this gives 0.125 * -1 * 1.577 * 1.577 =
                            // -0.311.
                            double v = 0.125 * kCorner[a][i];
                            for (int m = 0; m < 3; ++m)
                                if (m != i) v *= 1.0 + kCorner[a][m] * xi[m];
                            dN[gp][a][i] = v;
                        }
                }
    }
};
const ParentDerivatives kParent;

// A linear elastic eight-node brick doing the per-iteration work of a real one.
class ElasticBrick : public Element {
public:
    // Nodes are kept as tags here and looked up later, because the element has no domain to ask
    // until it has been added to one. nu must stay below 0.5, where lambda would divide by zero.
    ElasticBrick(int tag, const int (&nodeTags)[kNodes], double E, double nu)
        : Element(tag, 2), nodes(kNodes), K(24, 24), force(24), gaussXYZ(kGauss, 3) {
        for (int a = 0; a < kNodes; ++a) nodes(a) = nodeTags[a];
        // With the values used below, E = 1e8 and nu = 0.3, lambda is about 5.77e7 and mu about
        // 3.85e7, so the leading diagonal terms of D come to about 1.35e8.
        const double lambda = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) D[i][j] = 0.0;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) D[i][j] = lambda;
            D[i][i] = lambda + 2 * mu;
            // The shear rows take mu and not 2 mu because update() forms engineering shear
            // strains, the sum of both cross derivatives.
            D[i + 3][i + 3] = mu;
        }
        // Eighteen floats per Gauss point: strains in 0 to 5, stresses in 12 to 17. Slots 6 to 11
        // keep the zeros set here, since update() skips them.
        gauss.assign(18 * kGauss, 0.0f);
        energyGP.assign(12 * kGauss, 0.0f);
        energyElement.assign(12, 0.0f);
    }

    int getNumExternalNodes() const override { return kNodes; }
    const ID& getExternalNodes() override { return nodes; }
    Node** getNodePtrs() override {
        // The lookup runs on the first call and its result is kept, so the element must already be
        // in a domain that holds its eight nodes, and those nodes must stay alive while the
        // element is used. The first pointer stands for all eight.
        if (ptrs[0] == nullptr)
            for (int a = 0; a < kNodes; ++a) ptrs[a] = getDomain()->getNode(nodes(a));
        return ptrs;
    }
    int getNumDOF() override { return 24; }
    const ID& getDofList() override {
        static ID three(kNodes);
        for (int a = 0; a < kNodes; ++a) three(a) = 3;
        return three;
    }
    int revertToLastCommit() override { return 0; }
    // For a linear material the initial and the current stiffness are equal. Both calls recompute
    // and return the same K, so a reference held from one is overwritten by the next.
    const Matrix& getInitialStiff() override { return getTangentStiff(); }
    void zeroLoad() override {}
    int addLoad(ElementalLoad*, double) override { return 0; }
    int addInertiaLoadToUnbalance(const Vector&) override { return 0; }
    // Holds the result of the last update(); nothing is recomputed here.
    const Vector& getResistingForce() override { return force; }
    const std::vector<float>& getGaussOutput() override { return gauss; }
    const std::vector<float>& getEnergyDensityGPOutput() override { return energyGP; }
    const std::vector<float>& getEnergyDensityElementOutput() override { return energyElement; }
    const std::vector<float>& getEnergyElementOutput() override { return energyElement; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    const Matrix& getGaussCoordinates() override {
        geometry();
        for (int g = 0; g < kGauss; ++g)
            for (int i = 0; i < 3; ++i) {
                double x = 0.0;
                for (int a = 0; a < kNodes; ++a) x += 0.125 * (1 + kCorner[a][0] * (g & 4 ? kG : -kG)) * X[a][i];
                gaussXYZ(g, i) = x;
            }
        return gaussXYZ;
    }

    // Strain, stress and internal force at every Gauss point.
    int update() override {
        Node** n = getNodePtrs();
        double u[24];
        for (int a = 0; a < kNodes; ++a) {
            const Vector& d = n[a]->getTrialDisp();
            // Displacements are packed node by node, three per node, the numbering that force and
            // the rows and columns of K share.
            for (int i = 0; i < 3; ++i) u[3 * a + i] = d[i];
        }
        geometry();
        // The Gauss loop adds into force, so what the previous iteration left must be cleared
        // first.
        force.Zero();
        double energy = 0.0;
        for (int g = 0; g < kGauss; ++g) {
            double eps[6] = {0, 0, 0, 0, 0, 0};
            for (int a = 0; a < kNodes; ++a) {
                const double* b = dNdx[g][a];
                const double* ua = u + 3 * a;
                eps[0] += b[0] * ua[0];
                eps[1] += b[1] * ua[1];
                eps[2] += b[2] * ua[2];
                // Strain order is xx, yy, zz, xy, yz, zx. The internal force below and the B
                // matrix in getTangentStiff() rely on this order, so the three must change
                // together.
                eps[3] += b[1] * ua[0] + b[0] * ua[1];
                eps[4] += b[2] * ua[1] + b[1] * ua[2];
                eps[5] += b[2] * ua[0] + b[0] * ua[2];
            }
            double sig[6];
            for (int i = 0; i < 6; ++i) {
                sig[i] = 0.0;
                for (int j = 0; j < 6; ++j) sig[i] += D[i][j] * eps[j];
            }
            for (int a = 0; a < kNodes; ++a) {
                const double* b = dNdx[g][a];
                // This is B^T sigma times the weight, written out without building B: the x force
                // of a node collects the xx, xy and zx stresses, each with the matching
                // derivative.
                force[3 * a + 0] += w[g] * (b[0] * sig[0] + b[1] * sig[3] + b[2] * sig[5]);
                force[3 * a + 1] += w[g] * (b[1] * sig[1] + b[0] * sig[3] + b[2] * sig[4]);
                force[3 * a + 2] += w[g] * (b[2] * sig[2] + b[1] * sig[4] + b[0] * sig[5]);
            }
            double density = 0.0;
            for (int i = 0; i < 6; ++i) {
                gauss[18 * g + i] = static_cast<float>(eps[i]);
                gauss[18 * g + 12 + i] = static_cast<float>(sig[i]);
                // Engineering shears already count both symmetric halves of the tensor, so the
                // plain six-term sum gives the full strain energy density.
                density += 0.5 * sig[i] * eps[i];
            }
            // The energy layout reserves twelve floats per Gauss point and the density goes in the
            // first; the other eleven stay zero.
            energyGP[12 * g] = static_cast<float>(density);
            energy += density * w[g];
        }
        energyElement[0] = static_cast<float>(energy);
        return 0;
    }

    // The 24x24 tangent: sum over the Gauss points of B^T D B w.
    const Matrix& getTangentStiff() override {
        // Geometry is rebuilt here as well as in update(), so the tangent can be asked for without
        // a preceding update().
        geometry();
        K.Zero();
        for (int g = 0; g < kGauss; ++g) {
            double B[6][24] = {};
            for (int a = 0; a < kNodes; ++a) {
                const double* b = dNdx[g][a];
                B[0][3 * a] = b[0];
                B[1][3 * a + 1] = b[1];
                B[2][3 * a + 2] = b[2];
                B[3][3 * a] = b[1];
                B[3][3 * a + 1] = b[0];
                B[4][3 * a + 1] = b[2];
                B[4][3 * a + 2] = b[1];
                B[5][3 * a] = b[2];
                B[5][3 * a + 2] = b[0];
            }
            double DB[6][24];
            for (int i = 0; i < 6; ++i)
                for (int c = 0; c < 24; ++c) {
                    double s = 0.0;
                    for (int k = 0; k < 6; ++k) s += D[i][k] * B[k][c];
                    // Folding the integration weight in here leaves the second product as a plain
                    // B^T times DB.
                    DB[i][c] = s * w[g];
                }
            // All 576 entries are formed without using symmetry. A Gauss point costs 864
            // multiply-adds for DB and 3456 here, about 34,600 for the whole brick.
            for (int r = 0; r < 24; ++r)
                for (int c = 0; c < 24; ++c) {
                    double s = 0.0;
                    for (int k = 0; k < 6; ++k) s += B[k][r] * DB[k][c];
                    K(r, c) += s;
                }
        }
        return K;
    }

private:
    // Jacobian, its inverse and the global shape-function derivatives.
    void geometry() {
        Node** n = getNodePtrs();
        for (int a = 0; a < kNodes; ++a) {
            // Trial displacements are not added to the coordinates, so the derivatives stay those
            // of the undeformed brick, as small-strain theory needs.
            const Vector& c = n[a]->getCrds();
            for (int i = 0; i < 3; ++i) X[a][i] = c[i];
        }
        for (int g = 0; g < kGauss; ++g) {
            // Rows are parent directions and columns global ones. The inverse therefore multiplies
            // the parent derivatives from the left further down.
            double J[3][3] = {};
            for (int a = 0; a < kNodes; ++a)
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) J[i][j] += kParent.dN[g][a][i] * X[a][j];
            // For the unit cubes of this model J is 0.5 on the diagonal and det is 0.125; over
            // eight points the weights add up to the volume, 1. The inverse below divides by det,
            // so a brick must not be flat.
            const double det = J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
                               J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
                               J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
            double Ji[3][3];
            Ji[0][0] = (J[1][1] * J[2][2] - J[1][2] * J[2][1]) / det;
            Ji[0][1] = (J[0][2] * J[2][1] - J[0][1] * J[2][2]) / det;
            Ji[0][2] = (J[0][1] * J[1][2] - J[0][2] * J[1][1]) / det;
            Ji[1][0] = (J[1][2] * J[2][0] - J[1][0] * J[2][2]) / det;
            Ji[1][1] = (J[0][0] * J[2][2] - J[0][2] * J[2][0]) / det;
            Ji[1][2] = (J[0][2] * J[1][0] - J[0][0] * J[1][2]) / det;
            Ji[2][0] = (J[1][0] * J[2][1] - J[1][1] * J[2][0]) / det;
            Ji[2][1] = (J[0][1] * J[2][0] - J[0][0] * J[2][1]) / det;
            Ji[2][2] = (J[0][0] * J[1][1] - J[0][1] * J[1][0]) / det;
            for (int a = 0; a < kNodes; ++a)
                for (int i = 0; i < 3; ++i) {
                    double s = 0.0;
                    for (int k = 0; k < 3; ++k) s += Ji[i][k] * kParent.dN[g][a][k];
                    dNdx[g][a][i] = s;
                }
            w[g] = det;
        }
    }

    ID nodes;
    // The null start is what getNodePtrs() tests to know that the lookup is still to be done.
    Node* ptrs[kNodes] = {};
    double D[6][6];
    // X, dNdx and w hold no valid values until geometry() has run, so a method that reads them
    // calls it first.
    double X[kNodes][3];
    double dNdx[kGauss][kNodes][3];
    double w[kGauss];
    Matrix K;
    Vector force;
    Matrix gaussXYZ;
    std::vector<float> gauss, energyGP, energyElement;
};


// Bytes this process has handed to write calls so far (0 when unknown).
double bytesWritten() {
    // This is the Linux per-process counter file. Elsewhere the open fails and the written figure
    // comes out as 0.
    std::FILE* io = std::fopen("/proc/self/io", "r");
    if (!io) return 0.0;
    char key[64];
    double value = 0.0, wchar = 0.0;
    // The width 63 leaves room for the terminator in key. The newline in the format skips the line
    // end, so the next key starts at its first letter and compares equal to the plain name. The
    // loop ends when a pair can no longer be read.
    while (std::fscanf(io, "%63[^:]: %lf\n", key, &value) == 2)
        if (std::string(key) == "wchar") wchar = value;
    std::fclose(io);
    return wchar;
}

struct Share {
    double stepWork = 0.0;  // seconds per step
    double output = 0.0;    // seconds per step, closing the file counted
    // A total for the stage, not a per-step value, and already contained in output: adding the two
    // would count it twice.
    double closing = 0.0;   // seconds
    double megabytes = 0.0; // size of the result file
    double written = 0.0;   // megabytes handed to write calls while the stage ran
};

// Builds the block and runs `steps` output steps with the given deflate level.
Share runAtLevel(int level, int steps, int cells, int iterations) {
    // The default 45 cells give 46 nodes a side: 97,336 nodes and 91,125 bricks.
    const int side = cells + 1;
    // Tags start at 1 and run fastest along i. With side = 46, node (1, 2, 3) gets 1 + 1 + 46 * (2
    // + 46 * 3) = 6442.
    auto nodeTag = [side](int i, int j, int k) { return 1 + i + side * (j + side * k); };

    // The counter covers the whole life of the process, so the stage's share is the difference
    // from this reading.
    const double writtenBefore = bytesWritten();
    Domain domain;
    for (int k = 0; k < side; ++k)
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) domain.addNode(new Node(nodeTag(i, j, k), 3, i, j, k));
    int elementTag = 0;
    for (int k = 0; k < cells; ++k)
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                const int t[kNodes] = {nodeTag(i, j, k),         nodeTag(i + 1, j, k),
                                       nodeTag(i + 1, j + 1, k), nodeTag(i, j + 1, k),
                                       nodeTag(i, j, k + 1),     nodeTag(i + 1, j, k + 1),
                                       nodeTag(i + 1, j + 1, k + 1), nodeTag(i, j + 1, k + 1)};
                domain.addElement(new ElasticBrick(++elementTag, t, 1.0e8, 0.3));
            }
    int spTag = 0;
    // The bottom layer is held in all three directions, 3 * 46 * 46 = 6348 constraints by default.
    // The wave below is set to zero there to agree with them.
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            for (int dof = 0; dof < 3; ++dof) domain.addSP_Constraint(new SP_Constraint(++spTag, nodeTag(i, j, 0), dof, 0.0, true));

    // Held by pointer so that the writer can be destroyed, and timed doing so, before the domain
    // it was built on is cleared.
    auto results = std::make_unique<ResultOutput>(domain);
    results->new_stage("bench", "wave");
    results->resetOutputOptions();
    results->setOutputWriter("bench_wave.h5.zuvoutput", "bench", "wave", 1);
    results->setNumberOfOutputSteps(steps);
    results->setOutputCompressionLevel(level);
    // Level 0 is the first that main runs, so the model line appears once, at the top.
    if (level == 0)
        std::printf("model: %d nodes, %d bricks, %d output steps, %d iterations per step\n", domain.getNumNodes(),
                    domain.getNumElements(), steps, iterations);

    double stepWork = 0.0, output = 0.0;
    Vector disp(3), accel(3);
    // The period is 20 / 200 = 0.1 s, so ten steps make one cycle and the wave advances 2 units,
    // two bricks, per step.
    const double dt = 0.01, wavelength = 20.0, speed = 200.0;
    for (int step = 1; step <= steps; ++step) {
        const double t = step * dt;
        // The clock starts before the wave is prescribed, so that loop counts as step work too.
        const auto t0 = Clock::now();
        NodeIter& nodes = domain.getNodes();
        for (Node* node = nodes(); node != nullptr; node = nodes()) {
            const Vector& x = node->getCrds();
            const double phase = 2 * M_PI * (x[2] - speed * t) / wavelength;
            const double omega = 2 * M_PI * speed / wavelength;
            // The comparison yields 0 or 1 and so cancels the motion at the fixed base without a
            // branch.
            disp(0) = 1e-3 * std::sin(phase) * (x[2] > 0);
            disp(1) = 0.5e-3 * std::cos(phase) * (x[2] > 0);
            // For a motion harmonic in time the second derivative is -omega^2 times the
            // displacement. Here omega is about 62.8, so an amplitude of 1e-3 gives an
            // acceleration of about 3.95.
            accel(0) = -omega * omega * disp(0);
            accel(1) = -omega * omega * disp(1);
            node->setTrialDisp(disp);
            node->setTrialAccel(accel);
        }
        // Summing one tangent entry per brick gives the computed matrices a use. That diagonal
        // entry is positive for this material, so a zero sum means that no tangent was formed, as
        // when iterations is 0.
        double checksum = 0.0;
        for (int it = 0; it < iterations; ++it) {
            // The displacements do not change between iterations; a further pass repeats the same
            // work to stand for another Newton iteration.
            domain.update();
            ElementIter& elements = domain.getElements();
            for (Element* e = elements(); e != nullptr; e = elements()) checksum += e->getTangentStiff()(0, 0);
        }
        // Time and committed state are set before the clock is read for t1, so the output interval
        // holds the writer's call alone.
        domain.setCurrentTime(t);
        domain.commit();
        const auto t1 = Clock::now();
        results->output_step();
        const auto t2 = Clock::now();
        stepWork += seconds(t0, t1);
        output += seconds(t1, t2);
        if (checksum == 0.0) std::printf("unexpected zero tangent\n");
    }
    // Closing the file writes the chunks still held in the cache: part of the output.
    const auto c0 = Clock::now();
    results.reset();
    domain.clearAll();
    const double closing = seconds(c0, Clock::now());
    output += closing;

    Share share;
    // steps must be at least 1 for these averages to be defined.
    share.stepWork = stepWork / steps;
    share.output = output / steps;
    share.closing = closing;
    // Read after the writer is gone, when its remaining data has reached the file. A missing file
    // makes file_size throw.
    share.megabytes = std::filesystem::file_size("bench_wave.h5.zuvoutput") / 1e6;
    share.written = (bytesWritten() - writtenBefore) / 1e6;
    // Removing the file lets the next level start without the previous one's results.
    std::filesystem::remove("bench_wave.h5.zuvoutput");
    return share;
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 200;
    const int cells = argc > 2 ? std::atoi(argv[2]) : 45;
    const int iterations = argc > 3 ? std::atoi(argv[3]) : 2;
    const auto workdir = std::filesystem::temp_directory_path() / "vesk_bench_output";
    std::filesystem::create_directories(workdir);
    // The result file is named by a relative path, so changing directory here is what places it in
    // the scratch folder.
    std::filesystem::current_path(workdir);

    // Indexed by the deflate level itself, so ten entries cover 0 to 9; the levels not run keep
    // their zeros.
    Share at[10];
    // Level 0 must stay in this list, since the comparison after the loop divides by its output
    // time.
    for (int level : {0, 1, 5}) {
        at[level] = runAtLevel(level, steps, cells, iterations);
        const Share& s = at[level];
        std::printf("level %d: step work %.3f s, output %.3f s per step (closing %.3f s, counted), "
                    "output / whole step = %.3f, file %.1f MB (%.1f MB written)\n",
                    level, s.stepWork, s.output, s.closing, s.output / (s.output + s.stepWork), s.megabytes,
                    s.written);
        // A level can run for a long time; flushing shows its line as soon as it is done, even
        // when the output is piped.
        std::fflush(stdout);
    }
    // What level 0 costs is the writer's own work; what a level adds to it is
    // the compressor's.
    for (int level : {1, 5})
        std::printf("level %d over level 0: output time x %.2f, of which the compressor %.3f s per step\n", level,
                    at[level].output / at[0].output, at[level].output - at[0].output);
    // The limit is printed for the reader to compare with the level 5 line; the exit code does not
    // depend on it.
    std::printf("the default level 5 must keep output / whole step under 0.15\n");
    return 0;
}
