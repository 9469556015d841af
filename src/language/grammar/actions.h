#pragma once
// The work of the grammar's rules: building expression and statement nodes on
// the node registry `nodes`, running each top-level statement, and the
// statement-level reactions to errors. Every node an action creates is pushed
// on `nodes`; an action pops one entry per child expression it takes over.
#include <string>
#include <type_traits>

#include "commands/session.h"
#include "language/conditions.h"
#include "language/expressions.h"
#include "language/failures.h"
#include "language/grammar/location.h"
#include "language/ZUVDSLCALLER.h"
#include "language/statements.h"
#include "language/grammar/InputStack.h"

// Registers `node` as a root on `nodes` and returns it.
Expression* push_node(Expression* node);
// Removes `count` entries from the top of `nodes` (their nodes now belong to
// the node built from them).
void pop_nodes(int count);

// A product or quotient of two constants (numbers and predefined unit
// variables, which no statement can change) becomes the number it evaluates
// to, computed now exactly as the statement would compute it: 2.5*m reads as
// one number of 2.5 metres. Returns null, taking nothing, when an operand is
// not constant.
Expression* fold_constants(Expression* left, Expression* right, Quantity (*combine)(Quantity const&, Quantity const&));

template <class Node>
Expression* make_binary(Expression* left, Expression* right)
{
    pop_nodes(2);
    if constexpr (std::is_same_v<Node, Times> || std::is_same_v<Node, Divide>)
        if (Expression* folded = fold_constants(left, right, &Node::combine))
            return push_node(folded);
    return push_node(new Node(left, right));
}

// x op= a: x = op(x, a), reading x when the statement runs.
template <class Node>
Expression* make_compound_assign(std::string* name, Expression* right)
{
    pop_nodes(1);
    auto* combined = new Node(new VariableReference(*name, global_variables), right);
    auto* assign = new Assign(*name, combined, global_variables, locked_global_variables);
    delete name;
    return push_node(assign);
}

// One argument of a command rule: its expression, and the name and unit
// check that its signature entry gives.
struct CommandArgument
{
    Expression* expression;
    const char* name;
    UnitChecker check;
};

// The pattern every command rule follows: a command object that will call
// `function` (named `name`, as the transcript and error messages show it) with
// `arguments` in the function's parameter order. The `popped` expression
// slots of the rule are taken off `nodes`; all arguments, those built in the
// rule included, are kept in `command_arguments` until the statement has run.
// The command object is pushed and returned.
template <typename R, typename... A>
Expression* make_command(R (*function)(A...), const char* name, std::initializer_list<CommandArgument> arguments,
                         int popped)
{
    args.clear();
    signature.clear();
    args.reserve(arguments.size());
    signature.reserve(arguments.size());
    for (const CommandArgument& a : arguments) {
        args.push_back(a.expression);
        signature.push_back(this_signature(a.name, a.check));
    }
    pop_nodes(popped);
    command_arguments.insert(command_arguments.end(), args.begin(), args.end());
    // The lists move into the command object; both are emptied by the next
    // rule that uses them anyway.
    auto* command = new ZuvDslCaller<R(A...)>(function, std::move(args), std::move(signature), name);
    args.clear();
    signature.clear();
    return push_node(command);
}

// A DOF-name list: the last name starts `dofchain_holder` anew, each earlier
// one appends; so the list holds the DOF numbers last name first.
void start_dof_list(std::string* dof);
void append_to_dof_list(std::string* dof);

// One command per DOF of the list parsed last, all on the same node
// `number`, chained so that running the result calls `function` for the DOFs
// in the order they were written. Takes the {number} slot off `nodes`.
Expression* make_per_dof_commands(int (*function)(int, int), const char* name, Expression* number);

Expression* make_comparison(int code, Expression* left, Expression* right);
Expression* make_not(Expression* operand);
// The parser enters and leaves the statements of a block ({ ... }).
void enter_block();
void leave_block();
// Whether the values that a statement's rules would read while the statement
// is read (a prefix minus's operand, the elements of a list) are read when it
// runs instead: inside a block, whose statements run later than they are
// read and after the statements before them in the block (which may make
// the variables they read), and when reading them does something (an
// assignment), so that it is done once, when the statement runs.
bool read_when_run(const Expression* operand);
// Reads `operand` now, while its statement is read; a failure is noted (the
// statement is then reported and dropped when it has been read) and gives
// false.
bool read_while_parsing(Expression* operand, Quantity& value);
Expression* make_negation(Expression* operand);
Expression* make_number(Quantity* value);
Expression* make_variable_reference(std::string* name);
Expression* make_assign(std::string* name, Expression* value);
// value in unit: the value as a multiple of the unit variable.
Expression* make_convert_units(Expression* value, std::string* unit_name);
// A math function of the arguments of a list (an expression_list's
// ValueList); a name outside the table or a count of arguments the function
// does not take is a failure of the statement, told when it has been read.
Expression* make_math(std::string* function, Expression* arguments);
Expression* make_unit_test(std::string* test, Expression* operand);
Expression* make_string(std::string* literal);
Expression* make_empty();

// A list of expressions (a ValueList): the last one starts it, each earlier
// one is put before those of the list made so far.
Expression* start_value_list(Expression* last);
Expression* prepend_to_value_list(Expression* element, Expression* list);

// "vector" of a list: its value is the list's first expression. Where the
// list is read while the statement is read (read_when_run), every element is
// read now, the last first, and the first element alone stays, to be read
// again when the statement runs; otherwise the list stays and reads every
// element each time it runs.
Expression* make_vector(Expression* list);

Expression* make_print(Expression* expression);
Expression* make_whos();
Expression* show_help();
Expression* exit_safe_mode();
Expression* make_lone_add();
void end_command_statement();

// `where` is the condition's place in the source (from the end of "if" or
// "while" to the end of the condition): a condition that is not a
// comparison is refused with a hint that quotes it in its bracketed form.
Expression* make_if(Expression* condition, Expression* then_block, const yy::location& where);
Expression* make_if_else(Expression* condition, Expression* then_block, Expression* else_block,
                         const yy::location& where);
Expression* make_while(Expression* condition, Expression* body, const yy::location& where);
// A block's statements, each with its place (where it begins and ends), where
// a failure of it is placed: the last (or only) one, and one in front of the
// rest.
Expression* place_block_statement(Expression* statement, const yy::location& where);
Expression* chain_block_statements(Expression* first, const yy::location& where, Expression* rest);

// An exit word: farewell, model cleared; the parser then returns 0. Inside a
// block the exit word is a statement that does so when it runs: the rest of
// its top-level statement does not run, and the parser returns once that
// statement has ended.
Expression* exit_word(std::string* word);
// Whether an exit word has ended the script since the last call (the parser
// is to return 0).
bool take_exit_request();

// "restart": closes the transcript's program now and clears the model when
// the statement runs.
Expression* make_restart();

// Runs a top-level statement (when it has a node), reports a failure, deletes
// the statement's tree and shows the prompt in interactive mode. `where` is
// the statement's range (the record of failed statements names the line it begins on and quotes
// it).
void run_top_level_statement(Expression* statement, const yy::location& where);
void recover_from_syntax_error();

// After a failed statement: says so and marks the statement as failed; in
// interactive mode hands input to the terminal, otherwise the script goes on.
void return_control_to_user();

// A string literal's text without its quotes (and without an "L" prefix).
std::string unquote(const std::string& literal);

// The syntax error report: headline with the location (standard input named
// so), then the source lines of the range with carets under the token blamed,
// which ends where the range ends and starts at `token_column` of the last
// line (0: unknown; one caret under the range's last character then). Input
// that cannot be read again lists `token_line` as the range's last line,
// saying so where it is `token_line_cut` (its end has not come).
void show_syntax_error(const yy::location& location, const std::string& message, std::int64_t token_column = 0,
                       const std::string& token_line = std::string(), bool token_line_cut = false);
// The program's hint after the report, on standard error, on a line of its
// own there: where standard error is not the standard output's file, the
// report's last line end went to the other file, and the hint begins with a
// line end of its own (on the console alone: the run log has the report's).
void show_syntax_hint(const std::string& hint);
// "syntax error", naming the reserved word that stands where a name could
// (`name_expected`) or in front of an assignment, when there is one.
std::string syntax_error_message(bool name_expected);

// The source text of a range, or "" when it cannot be read again (the
// terminal, a file gone); source_line (language/failures.h) reads one line.
std::string source_text(const yy::location& location);

// The hint printed after the refusal of a condition that is not a
// comparison, from the condition's source text ("" when unknown).
std::string condition_hint(const std::string& condition);
