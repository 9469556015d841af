#ifndef VESK_DOMAIN_CLASSTAGS_H
#define VESK_DOMAIN_CLASSTAGS_H

// The class tag of every class that can be written to a restart file. A
// restart record names each owned object's class only by this number, and the
// object broker turns it back into an empty object of that class, so a tag
// never changes once files exist. Tags are unique within a family (elements,
// loads, patterns, series, materials of one interface, ...), not across
// families.

// Nodes
constexpr int NOD_TAG_Node = 1;

// Single-point and multi-point constraints
constexpr int CNSTRNT_TAG_SP_Constraint = 1;
constexpr int CNSTRNT_TAG_MP_Constraint = 2;
constexpr int CNSTRNT_TAG_ImposedMotionSP = 3;

// Damping objects (no restart record; the broker makes none)
constexpr int DMP_TAG_Rayleigh = 10;
constexpr int DMP_TAG_Caughey3rd = 20;
constexpr int DMP_TAG_Caughey4th = 21;

// Nodal loads
constexpr int LOAD_TAG_NodalLoad = 1;

// Elemental loads
constexpr int LOAD_TAG_BrickSurfaceLoadFluidDeformingMotion = 28;
constexpr int LOAD_TAG_BrickSurfaceLoadImplicitSolidFluidInterface = 29;
constexpr int LOAD_TAG_Beam3dUniformLoad = 50000;
constexpr int LOAD_TAG_Beam3dPointLoad = 60000;
constexpr int LOAD_TAG_BrickSurfaceLoad = 80000;
constexpr int LOAD_TAG_BrickSurfaceLoad_from_Contact_Pore_Pressure = 90000;
constexpr int LOAD_TAG_ElementSelfWeight = 300000;

// Load patterns
constexpr int PATTERN_TAG_LoadPattern = 10000;
constexpr int PATTERN_TAG_UniformExcitation = 20000;
constexpr int PATTERN_TAG_MultiSupportPattern = 30000;
constexpr int PATTERN_TAG_Linear_Force_TimeHistory = 140000;
constexpr int PATTERN_TAG_PathSeries_Force_TimeHistory = 190000;
constexpr int PATTERN_TAG_PathTimeSeries_Force_TimeHistory = 270000;
constexpr int PATTERN_TAG_Domain_Reduction_Method_HDF5_input = 310000;
constexpr int PATTERN_TAG_DRM_load_from_wave_field = 310001;
constexpr int PATTERN_TAG_Domain_Reduction_Method_Force_HDF5_input = 310002;

// Time series
constexpr int TSERIES_TAG_LinearSeries = 1;
constexpr int TSERIES_TAG_PathTimeSeries = 3;
constexpr int TSERIES_TAG_PathSeries = 4;
constexpr int TSERIES_TAG_ConstantSeries = 5;

// Ground motions and their integrators
constexpr int GROUND_MOTION_TAG_GroundMotion = 4;

constexpr int TIMESERIES_INTEGRATOR_TAG_Trapezoidal = 1;

#endif