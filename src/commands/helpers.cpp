/*
 * Looks up words of the input language in small fixed tables, and holds the list, HDF5, file-copy,
 * matrix and material-test helpers that commands share. A word lookup goes through one linear
 * search, and a word that is not in its table gives a fallback value instead of an error. The HDF5
 * probes silence the library's own error printing and judge by the returned handle, so a failed
 * probe costs no output unless the function writes its own message. File copying has two layers:
 * one moves the bytes and returns the reason for a failure as text, the other puts a temporary
 * file in front so that the destination changes only at the end.
 */
#include "commands/helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>
#include <vector>

#include "commands/session.h"
#include "domain/HDF5Handle.h"
#include "domain/HDF5Storage.h"
#include "language/VESKunits.h"
#include "language/expressions.h"

namespace {

// One row of a lookup table. Each table fills the fields its readers use: the axis table has a
// null check and the stiffness table a number of 0, so neither field may be read from a row of
// those tables.
struct Word {
    const char* text;
    int number;
    UnitChecker check;
};

// The match is exact, including case, and null means that the word is not in the table. The
// pointer refers to the table itself, so it is valid as long as the table is.
const Word* find(const Word* begin, const Word* end, const std::string& text)
{
    const Word* found = std::find_if(begin, end, [&](const Word& w) { return text == w.text; });
    return found == end ? nullptr : found;
}

Number* unitless(int value)
{
    return new Number(Quantity(value, VESKunits::unitless));
}

// These stand above the table that copies them, because objects of one source file are initialised
// in the order of their definitions.
const UnitChecker force = isForce;
const UnitChecker torque = isTorque;
// Force over length is mass * length / time^2 / length, which leaves mass 1, length 0 and time -2.
const UnitChecker perLength = isThisUnit<1, 0, -2>;
const UnitChecker pressure = isPressure;

// The fluid words carry fluid_dof_mark on top of 5, 6 and 7. Without the mark F_fluid_x would give
// the same number as My.
const Word forces[] = {
    {"Fx", 1, force}, {"Fy", 2, force}, {"Fz", 3, force},
    {"Mx", 4, torque}, {"My", 5, torque}, {"Mz", 6, torque},
    {"F_fluid_x", fluid_dof_mark + 5, force}, {"F_fluid_y", fluid_dof_mark + 6, force},
    {"F_fluid_z", fluid_dof_mark + 7, force},
};

// Reads values of type T from a list whose items are separated by commas
// and/or blanks, stopping at the first item that is not a T.
template <class T>
std::vector<T> split(std::string text)
{
    // Commas become blanks so that stream extraction, which skips blanks, sees one kind of
    // separator. As integers, "4, 2.5, 7" gives 4 and 2: the next extraction meets ".5", fails and
    // ends the list, so 7 is not reached.
    std::replace(text.begin(), text.end(), ',', ' ');
    std::istringstream in(text);
    std::vector<T> values;
    T value;
    while (in >> value)
        values.push_back(value);
    return values;
}

} // namespace

Number* axis2number(const std::string& axis)
{
    static const Word axes[] = {{"x", 1, nullptr}, {"y", 2, nullptr}, {"z", 3, nullptr}};
    const Word* w = find(std::begin(axes), std::end(axes), axis);
    return unitless(w ? w->number : -100);
}

Number* force2number(const std::string& force)
{
    const Word* w = find(std::begin(forces), std::end(forces), force);
    return unitless(w ? w->number : -100);
}

UnitChecker force2signature(const std::string& force)
{
    const Word* w = find(std::begin(forces), std::end(forces), force);
    return w ? w->check : static_cast<UnitChecker>(isAdimensional);
}

UnitChecker dof2stiffnesschecker(const std::string& dof)
{
    static const Word stiffness[] = {
        {"ux", 0, perLength}, {"uy", 0, perLength}, {"uz", 0, perLength},
        {"Ux", 0, perLength}, {"Uy", 0, perLength}, {"Uz", 0, perLength},
        {"rx", 0, torque}, {"ry", 0, torque}, {"rz", 0, torque}, {"p", 0, pressure},
    };
    const Word* w = find(std::begin(stiffness), std::end(stiffness), dof);
    return w ? w->check : static_cast<UnitChecker>(isAdimensional);
}

int bardet_type_parse(const std::string& type)
{
    // The position in this list is the returned code, so reordering the entries changes what
    // callers receive: "DRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL" gives 2. The loop bound below has
    // to follow the length of the list.
    static const char* const types[] = {
        "CONSTANT_P_TRIAXIAL_LOADING_STRAIN_CONTROL",   "DRAINED_TRIAXIAL_LOADING_STRESS_CONTROL",
        "DRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL",      "UNDRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL",
        "UNDRAINED_TRIAXIAL_LOADING_STRESS_CONTROL",    "UNDRAINED_SIMPLE_SHEAR_LOADING_STRAIN_CONTROL",
    };
    for (int i = 0; i < 6; ++i)
        if (type == types[i])
            return i;
    return -1;
}

std::string to_short_string(double value, int precision)
{
    std::ostringstream out;
    // In the stream's default format the precision counts significant digits, not decimals: with
    // 3, 1234567 becomes 1.23e+06 and 0.5 stays 0.5.
    out.precision(precision);
    out << value;
    return out.str();
}

std::vector<double> splitString2vector(std::string text) { return split<double>(std::move(text)); }
std::vector<int> splitIntString2vector(std::string text) { return split<int>(std::move(text)); }
std::vector<std::string> h5cxx::splitString2string(std::string text) { return split<std::string>(std::move(text)); }
std::vector<float> h5cxx::splitString2float(std::string text) { return split<float>(std::move(text)); }

std::string sequential_solvers_hint()
{
    return "define solver UMFPack; (sparse, any matrix) or define solver ProfileSPD; (skyline, symmetric positive "
           "definite) chooses a solver of this build. No solver is defined.";
}

bool opens_as_HDF5(const std::string& file)
{
    const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
    // With the strong degree, closing the file also closes any object still open in it.
    H5Pset_fclose_degree(access, H5F_CLOSE_STRONG);
    hid_t id = -1;
    H5E_BEGIN_TRY { id = openHdf5File(file.c_str(), H5F_ACC_RDONLY, access); }
    H5E_END_TRY;
    H5Pclose(access);
    if (id < 0)
        return false;
    H5Fclose(id);
    return true;
}

int check_if_HDF5_file_exist(const std::string& file, const char* command)
{
    if (opens_as_HDF5(file))
        return 1;
    std::cerr << "\nERROR!!! " << command << ": Unable to open HDF5 file: " << file << std::endl;
    return 0;
}

int check_HDF5_file_exist(const std::string& file) { return check_if_HDF5_file_exist(file); }
int H5_file_exist(const std::string& file) { return check_if_HDF5_file_exist(file); }

bool check_dataset_exist(std::string file, std::string path)
{
    // Stays false when the file itself does not open, so false alone does not tell a missing
    // dataset from an unreadable file.
    bool found = false;
    H5E_BEGIN_TRY
    {
        const hid_t id = openHdf5File(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
        if (id >= 0) {
            const hid_t dataset = hdf5_storage::openDataset(id, path.c_str());
            if (dataset >= 0) {
                found = true;
                H5Dclose(dataset);
            }
            H5Fclose(id);
        }
    }
    H5E_END_TRY;
    return found;
}

bool pathExists(hid_t location, const std::string& path)
{
    // H5Lexists gives a negative value when an earlier group of the path is missing, and this
    // counts as absent too. A positive answer is about the link alone: a soft link whose target is
    // gone still exists.
    htri_t exists = -1;
    H5E_BEGIN_TRY { exists = H5Lexists(location, path.c_str(), H5P_DEFAULT); }
    H5E_END_TRY;
    return exists > 0;
}

std::vector<int> read_1Darrayint_from_hdf5(std::string file, std::string path)
{
    std::vector<int> values;
    // Each step runs only if the one before it gave a valid handle, so the -1 start values tell
    // the later code how far the opening got and which handles to close.
    hid_t id = -1, dataset = -1, space = -1;
    int rank = -1;
    H5E_BEGIN_TRY
    {
        id = openHdf5File(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
        if (id >= 0)
            dataset = hdf5_storage::openDataset(id, path.c_str(), nullptr, H5P_DEFAULT,
                                                hdf5_storage::OtherFiles::followed);
        if (dataset >= 0)
            space = H5Dget_space(dataset);
        if (space >= 0)
            rank = H5Sget_simple_extent_ndims(space);
    }
    H5E_END_TRY;
    const std::string damage = rank == 0 || rank == 1 ? hdf5_storage::fault(dataset) : std::string();
    // (A group or a named datatype where the dataset stands is damage, not a
    // dataset of another shape.)
    const std::string kind = dataset < 0 && id >= 0 ? hdf5_storage::notADataset(id, path.c_str()) : std::string();
    if (!kind.empty()) {
        std::cerr << path << " of " << file << " " << kind << "\n";
    } else if (!damage.empty()) {
        std::cerr << path << " dataset of " << file << " " << damage << "\n";
    } else if ((rank == 0 || rank == 1) && !datasetWritten(dataset)) {
        std::cerr << path << " dataset declares more values than the file holds (it was never written in full)\n";
    } else if (rank == 0 || rank == 1) {
        // A scalar has no dimension to ask for and holds one value, so the size starts at 1 and is
        // replaced only for rank 1. A one-dimensional dataset of length 0 gives an empty vector
        // without a message.
        hsize_t size = 1;
        if (rank == 1)
            H5Sget_simple_extent_dims(space, &size, nullptr);
        values.assign(static_cast<std::size_t>(size), 0);
        hdf5_storage::Reading reading(dataset);
        if (size > 0 && H5Dread(dataset, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0) {
            std::cerr << path << " dataset of " << file << " " << reading.failure() << "\n";
            // A failed read may have filled part of the buffer, so nothing of it is handed on.
            values.clear();
        }
    } else {
        std::cerr << path << " dataset should be scalar or at most 1-D\n";
    }
    if (space >= 0)
        H5Sclose(space);
    if (dataset >= 0)
        H5Dclose(dataset);
    if (id >= 0)
        H5Fclose(id);
    return values;
}

double stress2strain(double stress, const DTensor4& D)
{
    // A shear stress is D(0,1,0,1) * e01 + D(0,1,1,0) * e10, and the two strains are equal by
    // symmetry. With both stiffnesses 40, a stress of 8 gives 8 / 80 = 0.1. The sum must not be
    // zero.
    return stress / (D(0, 1, 1, 0) + D(0, 1, 0, 1));
}

double variance_computation(const std::vector<double>& norms, const std::vector<double>& coefficients)
{
    double sum = 0.0;
    // The shorter list sets the count and extra entries are ignored: norms 4, 1 with coefficients
    // 0.5, 2 give 1 + 4 = 5.
    for (std::size_t i = 0; i < coefficients.size() && i < norms.size(); ++i)
        sum += norms[i] * coefficients[i] * coefficients[i];
    return sum;
}

std::string h5cxx::copy_bytes(const std::string& source, const std::string& destination, bool over)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return source + " cannot be read (" + std::strerror(errno) + ")";
    struct stat status {};
    if (::fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(in);
        return source + " is not a file that can be copied";
    }
    // Without `over` the destination is emptied on opening, so it must not be the source itself.
    // With `over` it must already exist, and its old bytes stay until they are overwritten.
    const int out = over ? ::open(destination.c_str(), O_WRONLY | O_CLOEXEC)
                         : ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        // The text is built before the source is closed, since close may change errno.
        const std::string why = destination + (over ? " cannot be written (" : " cannot be made (") +
                                std::strerror(errno) + ")";
        ::close(in);
        return why;
    }
    const double bytes = static_cast<double>(status.st_size);
    std::string why;
    // Reads errno, so it has to be called before any other system call can replace the value.
    auto failedWrite = [&]() {
        why = errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? "no room for it: " + roomShortage(destination, bytes)
                                                                    : std::string(std::strerror(errno));
    };
    // The room first: a disk that cannot give it is told before a byte is
    // written.
    if (const int reserved = ::posix_fallocate(out, 0, status.st_size);
        reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL && reserved != ENODEV) {
        // posix_fallocate returns its error and does not set errno, so it is stored by hand for
        // failedWrite. The codes let through above mean that space cannot be reserved this way,
        // not that it is lacking; an empty source gives EINVAL, for instance.
        errno = reserved;
        failedWrite();
    }
    // The kernel copies the bytes itself where it can (and shares them,
    // on a file system that does); else they go through a buffer.
    off_t copied = 0;
    bool kernel = true;
    std::vector<char> buffer;
    while (why.empty() && copied < status.st_size) {
        if (kernel) {
            // The null offsets make the kernel use and advance the positions of both descriptors,
            // so the buffered path can take over exactly where this one stopped.
            const ssize_t put = ::copy_file_range(in, nullptr, out, nullptr,
                                                  static_cast<std::size_t>(status.st_size - copied), 0);
            if (put > 0) {
                copied += put;
                continue;
            }
            if (put < 0 && errno == EINTR)
                continue;
            // The errors listed here mean that the kernel cannot copy between these two files, and
            // they lead to the buffered path for the rest of the copy. Any other error is a real
            // failure and ends it.
            if (put < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
                errno != EBADF && errno != EPERM) {
                failedWrite();
                break;
            }
            if (put == 0)
                break;  // the source ended early: told below
            kernel = false;
            buffer.resize(1 << 20);
        }
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            why = source + " cannot be read (" + std::strerror(errno) + ")";
            break;
        }
        if (got == 0)
            break;
        // A write may take fewer bytes than offered: if 600 of 1000 go out, the next round offers
        // the remaining 400 from position 600.
        for (ssize_t done = 0; why.empty() && done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                failedWrite();
            else
                done += put;
        }
        copied += got;
    }
    // The size was taken once at the start, so a source that ended early shows up here as a
    // differing count.
    if (why.empty() && copied != status.st_size)
        why = source + " changed while it was copied";
    // An overwritten file that was longer than the source still has its old tail, which is cut off
    // here.
    if (why.empty() && over && ::ftruncate(out, status.st_size) != 0)
        failedWrite();
    // Some file systems report a write error only on close, so its result counts too, but it does
    // not replace an earlier reason.
    if (::close(out) != 0 && why.empty())
        failedWrite();
    ::close(in);
    return why;
}

int h5cxx::copy_file(const std::string& source, const std::string& destination)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The existence test comes first because equivalent reports an error for a path that is not
    // there.
    if (fs::exists(destination, error) && fs::equivalent(source, destination, error))
        return 1;
    // Written beside the destination first, so that a failed copy leaves the
    // destination as it was.
    const std::string partial = destination + ".partial";
    if (!copy_bytes(source, partial).empty()) {
        fs::remove(partial, error);
        return 0;
    }
    // The partial file lies in the destination's directory, so the rename replaces the old file in
    // one step without copying data again.
    fs::rename(partial, destination, error);
    if (error) {
        fs::remove(partial, error);
        return 0;
    }
    return 1;
}

std::vector<std::vector<float>> h5cxx::mat_mul_scalar(std::vector<std::vector<float>> mat, float factor)
{
    for (auto& row : mat)
        for (float& value : row)
            value *= factor;
    return mat;
}

std::vector<std::vector<float>> h5cxx::mat_add_mat(std::vector<std::vector<float>> a,
                                                   const std::vector<std::vector<float>>& b)
{
    // The result keeps the shape of the first matrix; its entries with no counterpart in the
    // second stay as they were.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (std::size_t j = 0; j < a[i].size() && j < b[i].size(); ++j)
            a[i][j] += b[i][j];
    return a;
}

bool finite_test_state(const char* command, const std::string& step, const double* stress, const double* strain)
{
    auto finite = [](double x) { return std::isfinite(x); };
    // Both arrays must hold six values. One infinite or NaN component in either is enough to fail
    // the state.
    if (std::all_of(stress, stress + 6, finite) && std::all_of(strain, strain + 6, finite))
        return true;
    std::cerr << command << " - " << step
              << " left the material with a stress or strain that is not a finite number: stress (";
    for (int c = 0; c < 6; ++c)
        std::cerr << (c ? ", " : "") << stress[c];
    std::cerr << "), strain (";
    for (int c = 0; c < 6; ++c)
        std::cerr << (c ? ", " : "") << strain[c];
    std::cerr << "); the test stops, its files hold the steps before it." << std::endl;
    return false;
}

void write_exact(std::ostream& out, double x)
{
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308,
    // so 32 are enough. to_chars adds no terminating zero, hence the write with an explicit
    // length.
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, x, std::chars_format::general);
    out.write(text, end.ptr - text);
}

void test_state_components(const DTensor2& t, double* six)
{
    // Rows and columns are read in pairs: index 3 is (0,1), 4 is (0,2) and 5 is (1,2). Only the
    // diagonal and the upper triangle are read, so the lower one is taken to be equal.
    static constexpr int rows[6] = {0, 1, 2, 0, 0, 1}, columns[6] = {0, 1, 2, 1, 2, 2};
    for (int c = 0; c < 6; ++c)
        six[c] = t(rows[c], columns[c]);
}
