// A stand-in for the outside programs of the solid-fluid coupler, for tests:
// the same program plays the cell-volume writer or the fluid solver, chosen
// by the name it is started under (argv[0]). It runs in a fluid case
// directory of the small text format the coupler edits.
//
// Volume writer: T/volume, the volume of every cell of the mesh of time T
// (T = startTime of system/controlDict; mesh from T/polyMesh, else
// constant/polyMesh), by the divergence theorem, one number a line.
//
// Solver: runs from startTime to endTime: reads the mesh of startTime and its
// alpha.water, and writes the directory of endTime with p (every boundary
// patch a nonuniform list of face pressures), U and alpha.water (copied). The
// pressure is hydrostatic, p = rho g (z_s - z) at each face centre (the mean
// of its points), rho = 1000, g = 9.81; the free surface z_s is where the
// water volume, the sum of alpha times cell volume, fills the mesh taken as a
// vertical prism: z_s = z_min + V_water / (V_mesh / (z_max - z_min)).
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Point = std::array<double, 3>;

namespace {
[[noreturn]] void fail(const std::string& why)
{
    std::cerr << "stand-in: " << why << std::endl;
    std::exit(2);
}

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) fail("cannot read " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text after the file's header block "FoamFile { ... }".
std::string body(const std::string& text)
{
    const std::size_t h = text.find("FoamFile");
    if (h == std::string::npos) return text;
    const std::size_t close = text.find('}', h);
    return close == std::string::npos ? text : text.substr(close + 1);
}

// The count and the list "N ( ... )" of a mesh file: the items between the
// outer brackets as texts (a tuple or a face "4(a b c d)" is one item).
std::vector<std::string> items(const std::string& text)
{
    const std::string b = body(text);
    std::size_t i = b.find('(');
    if (i == std::string::npos) fail("no list");
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    for (++i; i < b.size(); ++i) {
        const char c = b[i];
        if (c == '(') ++depth;
        if (c == ')') {
            if (depth == 0) break;
            --depth;
            if (depth == 0) {
                out.push_back(cur + ")");
                cur.clear();
                continue;
            }
        }
        if (depth == 0 && std::isspace(static_cast<unsigned char>(c))) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::vector<double> numbers(const std::string& s)
{
    std::vector<double> v;
    std::string t;
    for (char c : s) {
        if (c == '(' || c == ')' || std::isspace(static_cast<unsigned char>(c))) {
            if (!t.empty()) v.push_back(std::stod(t));
            t.clear();
        } else {
            t += c;
        }
    }
    if (!t.empty()) v.push_back(std::stod(t));
    return v;
}

struct Patch {
    std::string name;
    int start = 0, n = 0;
};

struct Mesh {
    std::vector<Point> points;
    std::vector<std::vector<int>> faces;
    std::vector<int> owner, neighbour;
    std::vector<Patch> patches;
    int cells = 0;

    explicit Mesh(const fs::path& dir)
    {
        for (const auto& t : items(slurp(dir / "points"))) {
            const auto v = numbers(t);
            if (v.size() != 3) fail("bad point " + t);
            points.push_back({v[0], v[1], v[2]});
        }
        for (const auto& t : items(slurp(dir / "faces"))) {
            const auto v = numbers(t.substr(t.find('(')));
            faces.emplace_back(v.begin(), v.end());
        }
        for (const auto& t : items(slurp(dir / "owner"))) owner.push_back(std::stoi(t));
        for (const auto& t : items(slurp(dir / "neighbour"))) neighbour.push_back(std::stoi(t));
        for (int c : owner) cells = std::max(cells, c + 1);
        for (int c : neighbour) cells = std::max(cells, c + 1);
        const std::string b = body(slurp(dir / "boundary"));
        static const std::regex patch(R"(([A-Za-z_][A-Za-z0-9_]*)\s*\{[^}]*?nFaces\s+(\d+);[^}]*?startFace\s+(\d+);[^}]*\})");
        for (auto it = std::sregex_iterator(b.begin(), b.end(), patch); it != std::sregex_iterator(); ++it)
            patches.push_back({(*it)[1].str(), std::stoi((*it)[3].str()), std::stoi((*it)[2].str())});
    }

    Point centre(int f) const
    {
        Point c{0, 0, 0};
        for (int p : faces[f])
            for (int a = 0; a < 3; ++a) c[a] += points[p][a] / faces[f].size();
        return c;
    }

    std::vector<double> volumes() const
    {
        // V = 1/3 sum over the cell's faces of x_f . S_f, S_f the area vector
        // out of the owner (triangle fan about the face centre).
        std::vector<double> v(cells, 0.0);
        for (std::size_t f = 0; f < faces.size(); ++f) {
            const Point c = centre(static_cast<int>(f));
            Point S{0, 0, 0};
            const auto& F = faces[f];
            for (std::size_t k = 0; k < F.size(); ++k) {
                const Point& a = points[F[k]];
                const Point& b = points[F[(k + 1) % F.size()]];
                const Point u{a[0] - c[0], a[1] - c[1], a[2] - c[2]}, w{b[0] - c[0], b[1] - c[1], b[2] - c[2]};
                S[0] += 0.5 * (u[1] * w[2] - u[2] * w[1]);
                S[1] += 0.5 * (u[2] * w[0] - u[0] * w[2]);
                S[2] += 0.5 * (u[0] * w[1] - u[1] * w[0]);
            }
            const double flux = (c[0] * S[0] + c[1] * S[1] + c[2] * S[2]) / 3.0;
            v[owner[f]] += flux;
            if (f < neighbour.size()) v[neighbour[f]] -= flux;
        }
        return v;
    }
};

std::string controlValue(const std::string& dict, const char* key)
{
    const std::regex r(std::string("\\b") + key + R"(\s+([^;\s]+);)");
    std::smatch m;
    if (!std::regex_search(dict, m, r)) fail(std::string("controlDict has no ") + key);
    return m[1].str();
}

std::string timeName(double t)
{
    std::ostringstream s;
    s << t;
    return s.str();
}

fs::path meshDir(const std::string& T)
{
    return fs::exists(fs::path(T) / "polyMesh" / "points") ? fs::path(T) / "polyMesh" : fs::path("constant/polyMesh");
}

std::string header(const char* cls, const char* object)
{
    return std::string("FoamFile\n{\n    format      ascii;\n    class       ") + cls + ";\n    object      " + object +
           ";\n}\n";
}

void writeVolumes()
{
    const std::string T = timeName(std::stod(controlValue(slurp("system/controlDict"), "startTime")));
    const auto v = Mesh(meshDir(T)).volumes();
    std::ofstream out(fs::path(T) / "volume");
    char line[64];
    for (double x : v) {
        std::snprintf(line, sizeof line, "%.17g\n", x);
        out << line;
    }
    if (!out) fail("cannot write the volumes");
}

void solve()
{
    const std::string dict = slurp("system/controlDict");
    const std::string T = timeName(std::stod(controlValue(dict, "startTime")));
    const std::string T2 = timeName(std::stod(controlValue(dict, "endTime")));
    const Mesh mesh(meshDir(T));
    const auto V = mesh.volumes();
    // The fractions: the internalField list of alpha.water.
    const std::string alphaText = slurp(fs::path(T) / "alpha.water");
    const std::size_t at = alphaText.find("internalField");
    const std::size_t open = alphaText.find('(', at);
    const std::size_t close = alphaText.find(')', open);
    const auto alpha = numbers(alphaText.substr(open + 1, close - open - 1));
    if (alpha.size() != V.size()) fail("alpha.water and the mesh differ in their number of cells");
    double water = 0.0, total = 0.0;
    for (std::size_t i = 0; i < V.size(); ++i) {
        water += alpha[i] * V[i];
        total += V[i];
    }
    double zmin = HUGE_VAL, zmax = -HUGE_VAL;
    for (const auto& p : mesh.points) {
        zmin = std::min(zmin, p[2]);
        zmax = std::max(zmax, p[2]);
    }
    const double zs = zmin + water / (total / (zmax - zmin));
    const double rho = 1000.0, g = 9.81;

    fs::create_directories(T2);
    std::ofstream p(fs::path(T2) / "p");
    p << header("volScalarField", "p") << "\ninternalField   uniform 0;\n\nboundaryField\n{\n";
    char line[64];
    for (const auto& patch : mesh.patches) {
        p << "    " << patch.name << "\n    {\n        type            calculated;\n        value           "
          << "nonuniform List<scalar>\n" << patch.n << "\n(\n";
        for (int f = patch.start; f < patch.start + patch.n; ++f) {
            std::snprintf(line, sizeof line, "%.17g\n", rho * g * (zs - mesh.centre(f)[2]));
            p << line;
        }
        p << ")\n;\n    }\n";
    }
    p << "}\n";
    if (!p) fail("cannot write p");
    for (const char* field : {"U", "alpha.water"})
        fs::copy_file(fs::path(T) / field, fs::path(T2) / field, fs::copy_options::overwrite_existing);
}
} // namespace

int main(int, char** argv)
{
    const std::string name = fs::path(argv[0]).filename().string();
    try {
        if (name == "veskCellVolumes")
            writeVolumes();
        else if (name == "interFoam")
            solve();
        else
            fail("started under an unknown name: " + name);
    } catch (const std::exception& e) {
        fail(e.what());
    }
    return 0;
}
