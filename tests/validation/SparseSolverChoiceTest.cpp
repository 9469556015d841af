// "define solver UMFPack" factorises a symmetric positive definite system by
// Cholesky and says so once in a run, though every stage defines the solver
// anew: a chain of four masses on trusses, pulled at its end in two stages,
// stretches by F / k at each truss (1 mm for 1 kN on 1e6 N/m).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "SmallModels.h"
#include "StageResults.h"
#include "VeskRun.h"

TEST(SparseSolverChoice, CholeskyInPlaceOfUmfpackIsSaidOnceARun)
{
    std::ostringstream s;
    s << small_models::massChain;
    for (int stage = 1; stage <= 2; ++stage)
        s << "new loading stage \"pull" << stage << "\";\n"
          << "add load No " << stage << " to node No 5 type linear Fx = 1000*N;\n"
          << "define algorithm Linear_Elastic;\ndefine solver UMFPack;\ndefine load factor increment 1;\n"
          << "simulate 1 steps using static algorithm;\n";
    s << "bye;\n";
    const VeskRun run = runVesk("umfpack_cholesky_note", s.str());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string note = "Sparse solver: the system is symmetric and positive definite, so it is factorised by "
                             "Cholesky (CHOLMOD) in place of the LU of UMFPACK that \"define solver UMFPack\" names";
    const std::size_t first = run.output.find(note);
    EXPECT_NE(first, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(note, first + 1), std::string::npos) << run.output;
    const StageResults second(run.resultFile("chain", "pull2"));
    ASSERT_TRUE(second.ok());
    // Two loads of 1 kN held together: 2 mm a truss, 8 mm at the end.
    EXPECT_NEAR(second.displacement(5, 0), 4 * 2000.0 / 1e6, 1e-9);
}
