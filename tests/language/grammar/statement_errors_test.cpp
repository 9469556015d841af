// A statement that fails while it runs ends alone: the run goes on.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "language/grammar/actions.h"

namespace {

// Stands in for a statement that runs out of memory: execute() throws std::bad_alloc itself, so
// nothing has to be allocated to reach that path.
class AsksTooMuch : public DslAction
{
public:
    Expression* clone() const override { return new AsksTooMuch; }
    void execute() override { throw std::bad_alloc(); }
};

TEST(StatementErrors, MemoryTheMachineCannotGiveEndsOnlyTheStatement)
{
    FLAG_interactive_mode = 0;
    FLAG_runtime_error_seen = 0;
    testing::internal::CaptureStdout();
    // The location holds only pointers to this string, so it must live until the message is
    // written.
    const std::string script = "model.zuv";
    yy::location where;
    where.begin.filename = where.end.filename = where.first.filename = &script;
    where.begin.line = where.end.line = where.first.line = 3;
    run_top_level_statement(push_node(new AsksTooMuch), where);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("needs more memory than the machine can give"), std::string::npos) << out;
    EXPECT_NE(out.find("line 3 of \"model.zuv\""), std::string::npos) << out;
    EXPECT_EQ(FLAG_runtime_error_seen, 1);
    // execute() left by an exception, so the node pushed above must be released on the failure
    // path too.
    EXPECT_TRUE(nodes.empty()) << "the statement's tree is freed";
}

} // namespace
