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


// Graph numberers
constexpr int GraphNUMBERER_TAG_RCM = 1;
constexpr int GraphNUMBERER_TAG_SimpleNumberer = 2;
constexpr int GraphNUMBERER_TAG_MyRCM = 3;

// DOF numberers
constexpr int NUMBERER_TAG_DOF_Numberer = 1;
constexpr int NUMBERER_TAG_PlainNumberer = 2;

// Constraint handlers
constexpr int HANDLER_TAG_PlainHandler = 1;
constexpr int HANDLER_TAG_LagrangeConstraintHandler = 2;
constexpr int HANDLER_TAG_PenaltyConstraintHandler = 3;
constexpr int HANDLER_TAG_TransformationConstraintHandler = 4;

// Analysis models
constexpr int AnaMODEL_TAG_AnalysisModel = 1;

// Solution algorithms
constexpr int EquiALGORITHM_TAG_Linear = 1;
constexpr int EquiALGORITHM_TAG_NewtonRaphson = 2;
constexpr int EquiALGORITHM_TAG_ModifiedNewton = 3;
constexpr int EquiALGORITHM_TAG_NewtonLineSearch = 4;

// Line searches
constexpr int LINESEARCH_TAG_InitialInterpolatedLineSearch = 1;
constexpr int LINESEARCH_TAG_BisectionLineSearch = 2;
constexpr int LINESEARCH_TAG_RegulaFalsiLineSearch = 3;
constexpr int LINESEARCH_TAG_SecantLineSearch = 4;

// Convergence tests
constexpr int CONVERGENCE_TEST_CTestNormUnbalance = 1;
constexpr int CONVERGENCE_TEST_CTestNormDispIncr = 2;
constexpr int CONVERGENCE_TEST_CTestEnergyIncr = 3;
constexpr int CONVERGENCE_TEST_CTestRelativeNormUnbalance = 4;
constexpr int CONVERGENCE_TEST_CTestRelativeNormDispIncr = 5;
constexpr int CONVERGENCE_TEST_CTestRelativeEnergyIncr = 6;
constexpr int CONVERGENCE_TEST_CTestAverageNormUnbalance = 7;
constexpr int CONVERGENCE_TEST_CTestAverageNormDispIncr = 8;

// Integrators
constexpr int INTEGRATOR_TAGS_Newmark = 2;
constexpr int INTEGRATOR_TAGS_HHT = 3;
constexpr int INTEGRATOR_TAGS_ArcLength = 5;
constexpr int INTEGRATOR_TAGS_LoadControl = 6;
constexpr int INTEGRATOR_TAGS_AdjointNewmark = 18;
constexpr int INTEGRATOR_TAGS_TRBDF2 = 19;

// Domain decomposition pieces
constexpr int DomDecompALGORITHM_TAG_DomainDecompAlgo = 1;

#endif