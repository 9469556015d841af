#ifndef VESK_MATERIALS_SECTIONS_FIBREKERNEL_H
#define VESK_MATERIALS_SECTIONS_FIBREKERNEL_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "materials/sections/Fiber.h"
#include "materials/uniaxial/UniaxialMaterial.h"

// The fibre summation that both fibre sections of a three-dimensional beam
// share. With the offsets of fibre i from the centroid written
// du = -(y - ybar) and dz = z - zbar, the fibre strain is
// e0 + du e1 + dz e2 and the sums are the symmetric 3x3 axial-bending
// tangent and the three resultants (axial force, moment about z, moment
// about y).
namespace fibres {

struct Sums {
    double k00 = 0.0, k01 = 0.0, k02 = 0.0, k11 = 0.0, k12 = 0.0, k22 = 0.0;
    double s0 = 0.0, s1 = 0.0, s2 = 0.0;
};

// How a section keeps the y coordinate: negated (the fibre's own position
// factor) or as given.
enum class StoredY { Negated, AsGiven };

// The fibre points over flat arrays: stored y (p), z and area of fibre i at
// p[i * stride], z[i * stride], area[i * stride].
struct Points {
    const double* p;
    const double* z;
    const double* area;
    int stride;
};

// What one fibre's material answers in a sweep: the state change it makes
// and the stress and tangent afterwards.
enum class Sweep { Trial, Revert, RevertToStart, Initial };

// The resultant codes of a fibre section: axial force, moment about z,
// moment about y and, for an order of 4, the torque.
inline void writeCodes(ID& code) {
    const int codes[4] = {2, 1, 4, 6};
    for (int i = 0; i < code.size() && i < 4; ++i) code(i) = codes[i];
}

// The code list of a fibre section of N resultants, made once and never
// written again, so every section of that order may answer it.
template <int N>
const ID& sectionCodes() {
    static const ID list = [] {
        ID code(N);
        writeCodes(code);
        return code;
    }();
    return list;
}

// The symmetric 3x3 block of the sums into rows and columns 0 to 2 of m.
inline void fillBlock(Matrix& m, const Sums& k) {
    m(0, 0) = k.k00;
    m(0, 1) = m(1, 0) = k.k01;
    m(0, 2) = m(2, 0) = k.k02;
    m(1, 1) = k.k11;
    m(1, 2) = m(2, 1) = k.k12;
    m(2, 2) = k.k22;
}

// The fibres and their private material copies, the running first moments
// and the centroid. Adding a fibre moves the centroid, and so the offsets of
// every fibre already there. The arrays grow geometrically, so adding fibres
// one at a time costs amortised constant time each; nothing is allocated
// during a sweep.
template <StoredY Y>
class FibreSet {
public:
    static constexpr double sign = Y == StoredY::Negated ? 1.0 : -1.0;

    int size() const { return static_cast<int>(materials.size()); }
    int capacity() const { return static_cast<int>(materials.capacity()); }
    void reserve(int n) {
        materials.reserve(n);
        data.reserve(3 * static_cast<std::size_t>(n));
    }
    UniaxialMaterial* material(int i) const { return materials[i].get(); }
    // y and z as the fibre gave them, and its area.
    double y(int i) const { return Y == StoredY::Negated ? -data[3 * i] : data[3 * i]; }
    double z(int i) const { return data[3 * i + 1]; }
    double area(int i) const { return data[3 * i + 2]; }
    double storedP(int i) const { return data[3 * i]; }
    double totalArea() const { return sumA; }
    // The centroid in stored coordinates (p as stored, z).
    double centreP() const { return pbar; }
    double centreZ() const { return zbar; }
    double centreY() const { return Y == StoredY::Negated ? -pbar : pbar; }
    Points points() const { return {data.data(), data.data() + 1, data.data() + 2, 3}; }
    // Offset of stored coordinate p from the centroid, as -(y - ybar).
    double du(double p) const { return sign * (p - pbar); }

    // Takes a material copy already made (not null) for a fibre at (y, z).
    void add(double y, double z, double area, std::unique_ptr<UniaxialMaterial> copy) {
        const double p = Y == StoredY::Negated ? -y : y;
        materials.push_back(std::move(copy));
        data.insert(data.end(), {p, z, area});
        addMoments(p, z, area);
    }

    // Takes the fibre's location, area and a copy of its material; false,
    // nothing added, when the fibre has no uniaxial material or the
    // material gives no copy.
    bool add(Fiber& fiber) {
        UniaxialMaterial* material = fiber.getMaterial();
        std::unique_ptr<UniaxialMaterial> copy(material != nullptr ? material->getCopy() : nullptr);
        if (!copy) return false;
        double y, z;
        fiber.getFiberLocation(y, z);
        add(y, z, fiber.getArea(), std::move(copy));
        return true;
    }

    // The fibres of a record: stored triples and materials, made empty.
    void resize(int n) {
        materials.clear();
        materials.resize(n);
        data.assign(3 * static_cast<std::size_t>(n), 0.0);
    }
    double* rawData() { return data.data(); }
    std::unique_ptr<UniaxialMaterial>& slot(int i) { return materials[i]; }

    // Centroid and area from the stored triples, in fibre order.
    void recentre() {
        sumP = sumZ = sumA = 0.0;
        pbar = zbar = 0.0;
        for (int i = 0; i < size(); ++i) addMoments(data[3 * i], data[3 * i + 1], data[3 * i + 2]);
    }
    // Centroid from points other than the stored ones.
    void recentre(const Points& q, int n) {
        sumP = sumZ = sumA = 0.0;
        pbar = zbar = 0.0;
        for (int i = 0; i < n; ++i) addMoments(q.p[i * q.stride], q.z[i * q.stride], q.area[i * q.stride]);
    }

    // A copy with a fresh getCopy of every material; false (the copy left
    // partial) when a material refuses.
    bool copyInto(FibreSet& to) const {
        to.materials.clear();
        to.materials.reserve(materials.size());
        for (const auto& m : materials) {
            to.materials.emplace_back(m ? m->getCopy() : nullptr);
            if (m && !to.materials.back()) return false;
        }
        to.data = data;
        to.sumP = sumP;
        to.sumZ = sumZ;
        to.sumA = sumA;
        to.pbar = pbar;
        to.zbar = zbar;
        return true;
    }

    // One sweep over the fibres at points q (the stored ones unless a
    // section integration gives others); e0, e1, e2 are used by a trial.
    // Adds into sums (the caller clears them) and answers the sum of the
    // materials' answers. The initial sweep adds stiffness only.
    template <Sweep S>
    int sweep(const Points& q, double e0, double e1, double e2, Sums& sums) const {
        int result = 0;
        const int n = size();
        for (int i = 0; i < n; ++i) {
            UniaxialMaterial& m = *materials[i];
            const double du = sign * (q.p[i * q.stride] - pbar);
            const double dz = q.z[i * q.stride] - zbar;
            const double A = q.area[i * q.stride];
            double stress = 0.0;
            double tangent = 0.0;
            if constexpr (S == Sweep::Trial) {
                result += m.setTrial(e0 + du * e1 + dz * e2, stress, tangent, 0.0);
            } else if constexpr (S == Sweep::Initial) {
                tangent = m.getInitialTangent();
            } else {
                result += S == Sweep::Revert ? m.revertToLastCommit() : m.revertToStart();
                tangent = m.getTangent();
                stress = m.getStress();
            }
            const double a = A * tangent;
            sums.k00 += a;
            sums.k01 += du * a;
            sums.k02 += dz * a;
            sums.k11 += du * du * a;
            sums.k12 += du * dz * a;
            sums.k22 += dz * dz * a;
            if constexpr (S != Sweep::Initial) {
                const double f = A * stress;
                sums.s0 += f;
                sums.s1 += du * f;
                sums.s2 += dz * f;
            }
        }
        return result;
    }

    // The head of a section's description: its class and tag, codes, fibre
    // count and centroid.
    void describe(std::ostream& out, const char* name, int tag, const ID& code) const {
        out << "\n" << name << ", tag: " << tag << "\n";
        out << "\tSection code: " << code;
        out << "\tNumber of Fibers: " << size() << "\n";
        out << "\tCentroid: (" << centreY() << ", " << centreZ() << ")" << "\n";
    }
    // Every fibre's location and area as given, and its material.
    void describeFibres(std::ostream& out) const {
        for (int i = 0; i < size(); ++i) {
            out << "\nLocation (y, z) = (" << y(i) << ", " << z(i) << ")";
            out << "\nArea = " << area(i) << "\n";
            if (materials[i]) materials[i]->Print(out, 1);
        }
    }

    // Where the fibres give the section no bending stiffness about an axis,
    // what they are (one fibre, all at one point, or all on one line) and
    // about which axis the section cannot bend: "its 2 fibres all lie on the
    // line y = 0 m, so it has no bending stiffness about its z axis"; empty
    // where they spread in y and in z. A fibre's bending stiffness is its
    // modulus times its area times its distance from the axis squared, so
    // fibres on a line give none about that line, whatever their materials.
    std::string missingBending() const {
        const int n = size();
        if (n == 0)
            return {};
        bool onePoint = true;
        for (int i = 1; i < n && onePoint; ++i)
            onePoint = y(i) == y(0) && z(i) == z(0);
        std::ostringstream text;
        if (onePoint) {
            text << (n == 1 ? "its one fibre lies" : "its " + std::to_string(n) + " fibres all lie") << " at (y, z) = ("
                 << y(0) << ", " << z(0) << ") m, so it has no bending stiffness about either axis";
            return text.str();
        }
        // The second moments of area about the centroid of the areas: the
        // smaller principal one is 0 where the fibres lie on one line.
        double area = 0.0, ay = 0.0, az = 0.0;
        for (int i = 0; i < n; ++i) {
            area += this->area(i);
            ay += this->area(i) * y(i);
            az += this->area(i) * z(i);
        }
        const double yc = ay / area, zc = az / area;
        double Iyy = 0.0, Izz = 0.0, Iyz = 0.0;  // sums of A dz^2, A dy^2, A dy dz
        for (int i = 0; i < n; ++i) {
            const double dy = y(i) - yc, dz = z(i) - zc;
            Iyy += this->area(i) * dz * dz;
            Izz += this->area(i) * dy * dy;
            Iyz += this->area(i) * dy * dz;
        }
        const double trace = Iyy + Izz;
        // Rounding leaves a few parts in 1e16 of the trace on a line; a real
        // section of the thinnest plates keeps far more.
        const double flat = 1e-12 * trace * trace;
        if (!(Iyy * Izz - Iyz * Iyz <= flat))
            return {};
        text << "its " << n << " fibres all lie on ";
        if (Izz * trace <= flat)
            text << "the line y = " << yc << " m, so it has no bending stiffness about its z axis";
        else if (Iyy * trace <= flat)
            text << "the line z = " << zc << " m, so it has no bending stiffness about its y axis";
        else {
            // The line's direction: the principal axis of the larger moment.
            const double angle = 0.5 * std::atan2(2.0 * Iyz, Izz - Iyy);
            text << "one line, through (y, z) = (" << yc << ", " << zc << ") m along (" << std::cos(angle) << ", "
                 << std::sin(angle) << "), so it has no bending stiffness about that line";
        }
        return text.str();
    }

    // What the fibres' materials tell of their elastic range at their trial
    // state, together.
    MaterialYield yieldState() const {
        MaterialYield found = MaterialYield::cannot;
        for (const auto& m : materials) {
            if (m) found |= m->yieldState();
            if (found == MaterialYield::yielded) break;
        }
        return found;
    }

    int commit() const {
        int result = 0;
        for (const auto& m : materials) result += m->commitState();
        return result;
    }

private:
    void addMoments(double p, double z, double area) {
        sumP += p * area;
        sumZ += z * area;
        sumA += area;
        pbar = sumP / sumA;
        zbar = sumZ / sumA;
    }

    std::vector<std::unique_ptr<UniaxialMaterial>> materials;
    std::vector<double> data;  // (p, z, area) per fibre
    double sumP = 0.0, sumZ = 0.0, sumA = 0.0;
    double pbar = 0.0, zbar = 0.0;
};

}  // namespace fibres

#endif
