#include "commands/stage_start.h"

#include <iostream>
#include <string>

#include "commands/session.h"
#include "language/failures.h"
#include "output/ResultOutput.h"

namespace {

// The stage that runs now (counted from 1), and what it has been told.
struct StageNotes {
    int stage = 0;
    int failuresTold = 0;         // the failed statements the stage was told of
};
StageNotes notes;

void tell_of_failed_statements()
{
    const int failed = failed_statement_count();
    theResults.setFailedStatements(failed, first_failed_statement());
    if (failed == 0 || failed == notes.failuresTold)
        return;
    notes.failuresTold = failed;
    std::cerr << "WARNING: this stage runs after " << failed << (failed == 1 ? " statement" : " statements")
              << " of the script failed, so its results are computed without what "
              << (failed == 1 ? "that statement" : "those statements")
              << " would have added or changed (its result file records the count and the first in the attributes "
                 "Failed_Statements and First_Failed_Statement); mend "
              << (failed == 1 ? "it" : "them") << " and run the script again. The first failed statement: "
              << first_failed_statement() << std::endl;
}

} // namespace

void note_stage_started()
{
    ++notes.stage;
    notes.failuresTold = 0;
}

void check_at_run_start()
{
    tell_of_failed_statements();
}
