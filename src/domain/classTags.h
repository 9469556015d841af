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

// 3-D materials on the indexed tensors
constexpr int ND_TAG_ElasticIsotropic3D = 16;
constexpr int ND_TAG_Template3Dep = 31;
constexpr int ND_TAG_NewTemplate3Dep = 32;
// No broker entry: the layered plane-stress material has no restart record.
constexpr int ND_TAG_PlaneStressLayeredMaterial = 43;
constexpr int ND_TAG_PlaneStressRebarMaterial = 44;
constexpr int ND_TAG_PlasticDamageConcretePlaneStress = 45;
constexpr int ND_TAG_vonMisesPP = 3236;
constexpr int ND_TAG_vonMisesIH = 3237;
constexpr int ND_TAG_vonMisesKH = 3238;
constexpr int ND_TAG_DruckerPragerPP = 3240;
constexpr int ND_TAG_DruckerPragerIH = 3241;
constexpr int ND_TAG_DruckerPragerKH = 3242;
constexpr int ND_TAG_CamClay = 3243;
constexpr int ND_TAG_vonMisesLinearKH = 3244;
constexpr int ND_TAG_Pisano_model = 33;

// 3-D materials on the index-notation tensors
constexpr int NDLT_TAG_ElasticCrossAnisotropic = 17;
constexpr int NDLT_TAG_vonMises_multi_surface = 37;
constexpr int NDLT_TAG_RoundedMohrCoulomb_multi_surface = 38;
constexpr int NDLT_TAG_Duncan_Chang_Nonlinear_ElasticIsotropic3DLT = 39;
constexpr int NDLT_TAG_DruckerPrager_multi_yield_surface = 40;
constexpr int NDLT_TAG_TsinghuaLiquefactionModelCirclePiPlane = 41;
constexpr int NDLT_TAG_TsinghuaLiquefactionModelNonCirclePiPlane = 42;
constexpr int NDLT_TAG_ElasticIsotropic3DLT = 4004;
constexpr int NDLT_TAG_NonlinearIsotropic3DLT = 4005;

// 3-D materials in single precision
constexpr int NDST_TAG_ElasticIsotropic3DST = 69991;

// Cosserat materials
constexpr int COSSERAT_TAG_CosseratElasticIsotropic3D = 35;
constexpr int COSSERAT_TAG_CosseratVonMises3D = 36;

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

// Components of the run-time assembled template material: elastic states
constexpr int ES_TAG_DM04_Elastic = 3202;
constexpr int ES_TAG_elnp_Elastic = 3203;
constexpr int ES_TAG_PressureDependent_Elastic = 3204;
constexpr int ES_TAG_Isotropic_Elastic = 3205;

// ... yield functions
constexpr int YF_TAG_VM_YF = 3206;
constexpr int YF_TAG_CC_YF = 3207;
constexpr int YF_TAG_DP_YF = 3208;
constexpr int YF_TAG_DM04_YF = 3209;

// ... plastic flows
constexpr int PF_TAG_VM_PF = 3210;
constexpr int PF_TAG_CC_PF = 3211;
constexpr int PF_TAG_DP_PF = 3212;
constexpr int PF_TAG_DM04_PF = 3213;

// ... scalar evolution laws
constexpr int SE_TAG_Linear_Eeq = 3214;
constexpr int SE_TAG_CC_Ev = 3215;

// ... tensor evolution laws
constexpr int TE_TAG_Linear_Eij = 3216;
constexpr int TE_TAG_AF_Eij = 3217;
constexpr int TE_TAG_DM04_alpha_Eij = 3218;
constexpr int TE_TAG_DM04_z_Eij = 3219;

#endif