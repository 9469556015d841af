# Third-party libraries, all from Debian packages (scripts/setup.sh installs them).
# Each is exposed as an imported target vesk::NAME so that libraries link only what they use.

find_package(PkgConfig REQUIRED)

# Only HDF5's C interface is called. Its shared library needs libcurl and
# libcrypto for its S3 driver, which this program never opens, and loading
# them with the TLS libraries behind them takes about 6 MiB of every run's
# memory. The static archive of the same package leaves the driver's objects
# out, since nothing else in HDF5 refers to them: the program then needs
# only what the rest of HDF5 calls (szip, zlib). Without the archive the
# shared library is linked as before.
set(HDF5_PREFER_PARALLEL OFF)
find_package(HDF5 REQUIRED COMPONENTS C)
find_package(Threads REQUIRED)
add_library(vesk::hdf5 INTERFACE IMPORTED)
target_include_directories(vesk::hdf5 INTERFACE ${HDF5_INCLUDE_DIRS})
target_compile_definitions(vesk::hdf5 INTERFACE ${HDF5_DEFINITIONS})
set(VESK_HDF5_LINK ${HDF5_C_LIBRARIES})
list(FILTER VESK_HDF5_LINK INCLUDE REGEX "/libhdf5\\.so$")
if(VESK_HDF5_LINK)
  list(GET VESK_HDF5_LINK 0 VESK_HDF5_SHARED)
  string(REGEX REPLACE "\\.so$" ".a" VESK_HDF5_ARCHIVE "${VESK_HDF5_SHARED}")
endif()
find_library(VESK_SZIP_LIBRARY sz)
# zlib: the library links it, and the bounded deflate decoder (domain/HDF5Storage.cpp) compresses with it as the library does.
find_package(ZLIB REQUIRED)
if(VESK_HDF5_ARCHIVE AND EXISTS "${VESK_HDF5_ARCHIVE}" AND VESK_SZIP_LIBRARY AND ZLIB_FOUND)
  message(STATUS "HDF5: ${VESK_HDF5_ARCHIVE} (static, without its S3 driver's libraries)")
  target_link_libraries(vesk::hdf5 INTERFACE "${VESK_HDF5_ARCHIVE}" ${VESK_SZIP_LIBRARY} ZLIB::ZLIB
    ${CMAKE_DL_LIBS} Threads::Threads m)
else()
  target_link_libraries(vesk::hdf5 INTERFACE ${HDF5_C_LIBRARIES})
endif()

# The result files' deflate chunks are made by libdeflate (see src/output/DeflateFilter.h).
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
add_library(vesk::deflate INTERFACE IMPORTED)
target_link_libraries(vesk::deflate INTERFACE PkgConfig::LIBDEFLATE)

find_package(LAPACK REQUIRED)
find_package(BLAS REQUIRED)
add_library(vesk::lapack INTERFACE IMPORTED)
target_link_libraries(vesk::lapack INTERFACE ${LAPACK_LIBRARIES} ${BLAS_LIBRARIES})

pkg_check_modules(ARPACK REQUIRED IMPORTED_TARGET arpack)
add_library(vesk::arpack INTERFACE IMPORTED)
target_link_libraries(vesk::arpack INTERFACE PkgConfig::ARPACK vesk::lapack)

find_path(SUITESPARSE_INCLUDE_DIR umfpack.h PATH_SUFFIXES suitesparse REQUIRED)
find_library(UMFPACK_LIBRARY umfpack REQUIRED)
find_library(AMD_LIBRARY amd REQUIRED)
find_library(CHOLMOD_LIBRARY cholmod REQUIRED)
find_library(COLAMD_LIBRARY colamd REQUIRED)
find_library(SUITESPARSECONFIG_LIBRARY suitesparseconfig REQUIRED)
add_library(vesk::umfpack INTERFACE IMPORTED)
target_include_directories(vesk::umfpack INTERFACE ${SUITESPARSE_INCLUDE_DIR})
target_link_libraries(vesk::umfpack INTERFACE ${UMFPACK_LIBRARY} ${CHOLMOD_LIBRARY}
  ${AMD_LIBRARY} ${COLAMD_LIBRARY} ${SUITESPARSECONFIG_LIBRARY} vesk::lapack)

find_path(METIS_INCLUDE_DIR metis.h REQUIRED)
find_library(METIS_LIBRARY metis REQUIRED)
add_library(vesk::metis INTERFACE IMPORTED)
target_include_directories(vesk::metis INTERFACE ${METIS_INCLUDE_DIR})
target_link_libraries(vesk::metis INTERFACE ${METIS_LIBRARY})

find_package(Boost 1.74 REQUIRED)
add_library(vesk::boost INTERFACE IMPORTED)
target_link_libraries(vesk::boost INTERFACE Boost::headers)

pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)
add_library(vesk::fftw3 INTERFACE IMPORTED)
target_link_libraries(vesk::fftw3 INTERFACE PkgConfig::FFTW3)

find_path(CEREAL_INCLUDE_DIR cereal/cereal.hpp REQUIRED)
add_library(vesk::cereal INTERFACE IMPORTED)
target_include_directories(vesk::cereal INTERFACE ${CEREAL_INCLUDE_DIR})

find_package(FLEX REQUIRED)
find_package(BISON 3.8 REQUIRED)

find_package(GTest REQUIRED)
include(GoogleTest)
