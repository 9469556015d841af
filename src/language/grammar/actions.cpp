#include "language/grammar/actions.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <new>

#include "language/VESKTimer.h"
#include "language/VESKunits.h"
#include "language/ZUVDSLCALLER.h"
#include "language/failures.h"
#include "language/grammar/InputStack.h"
#include "commands/stage_start.h"
#include "numerics/MemoryGuard.h"
#include "numerics/TextFile.h"

namespace {

// A run-time error met while a statement was being read (the early evaluation
// of a negated operand or of an expression list, an unknown math function).
// The statement is still read to its end, then reported and dropped, so the
// rest of the input keeps its statement boundaries.
bool parse_time_error_pending = false;
std::string parse_time_error;

// An if or while whose condition was refused while the statement was read:
// the statement that holds it fails when it runs, at the line of the first
// refused condition (not at the line of the closing brace, where its reading
// ends).
bool refused_condition_pending = false;
std::string refused_condition_file;
std::int64_t refused_condition_line = 0;

// How many blocks the statement being read is inside: a statement of a block
// runs later than it is read, after the statements before it in the block.
int block_depth = 0;

// The text of a run-time error as a user reads it: the language's own error
// without the tag its what() opens with, and without the blanks and line
// ends around it.
std::string error_text(const std::exception& e)
{
    const auto* own = dynamic_cast<const RunTimeException*>(&e);
    std::string text = own != nullptr ? own->message() : std::string(e.what());
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos)
        return "the statement could not be run";
    text.erase(0, first);
    text.erase(text.find_last_not_of(" \t\n") + 1);
    return text;
}

// Kept as the error gives it (without the class's tag): the line of a
// function word that names no function, " ZUVMATH: Unknown function name
// atan2(). ", stands as the language words it.
void note_parse_time_error(const std::exception& e)
{
    if (!parse_time_error_pending) {
        const auto* own = dynamic_cast<const RunTimeException*>(&e);
        parse_time_error = own != nullptr ? own->message() : std::string(e.what());
        if (parse_time_error.find_first_not_of(" \t\n") == std::string::npos)
            parse_time_error = "Error: the statement could not be read";
        if (parse_time_error.back() != '\n')
            parse_time_error += '\n';
        parse_time_error_pending = true;
    }
}

} // namespace

void return_control_to_user()
{
    FLAG_runtime_error_seen = 1;
    note_statement_failure();
    // A failure in a block ends the whole if or while that holds it: neither
    // the rest of its block nor a further pass of its loop runs.
    std::int64_t top_level_line = 0;
    if (failed_inside_block(top_level_line))
        std::cout << "It stands in the block of the if or while statement at line " << top_level_line
                  << ", which stops there: the rest of that statement does not run." << std::endl;
    // Without the terminal nobody is there to type: the script goes on.
    if (FLAG_interactive_mode != 1) {
        std::cout << "The script goes on with its next statement." << std::endl << std::endl;
        return;
    }
    std::cout << "Returning control to user!" << std::endl << std::endl;
    newstdin();
}

Expression* push_node(Expression* node)
{
    nodes.push_back(node);
    return node;
}

void pop_nodes(int count)
{
    for (int i = 0; i < count && !nodes.empty(); ++i)
        nodes.pop_back();
}

namespace {

Number* dof_number(std::string* dof)
{
    auto* number = new Number(Quantity(dof2number(*dof), VESKunits::unitless));
    delete dof;
    return number;
}

} // namespace

void start_dof_list(std::string* dof)
{
    dofchain_holder.clear();
    dofchain_holder.push_back(dof_number(dof));
}

void append_to_dof_list(std::string* dof)
{
    dofchain_holder.push_back(dof_number(dof));
}

namespace {

// The number that the commands of a DOF list take as their node's: set by
// the statement that holds them each time it runs.
class HeldValue : public Expression
{
public:
    Expression* clone() const override { return new HeldValue(*this); }
    Quantity value() override { return value_; }
    bool readsWithoutEffects() const override { return true; }
    void hold(Quantity const& value) { value_ = value; }

private:
    Quantity value_;
};

// The commands of a DOF list on one node: the node's number is read once
// each time the statement runs, and every command takes that value. The
// number and the held value belong to the statement's command arguments.
class OnOneNode : public DslAction
{
public:
    OnOneNode(Expression* number, HeldValue* held, Expression* commands, const char* command_name)
        : number_(number), held_(held), commands_(commands)
    {
        name = command_name;
    }
    OnOneNode(const OnOneNode&) = delete;
    OnOneNode& operator=(const OnOneNode&) = delete;
    ~OnOneNode() override { deleteTree(commands_); }
    Expression* clone() const override { return new OnOneNode(number_, held_, commands_->clone(), name.c_str()); }
    void releaseChildren(std::vector<Expression*>& out) override { releaseParts(out, {&commands_}); }
    void execute() override
    {
        held_->hold(numericValue(*number_));
        result = commands_->value();
    }

private:
    Expression* number_;
    HeldValue* held_;
    Expression* commands_;
};

} // namespace

Expression* make_per_dof_commands(int (*function)(int, int), const char* name, Expression* number)
{
    pop_nodes(1);
    command_arguments.push_back(number);
    auto* held = new HeldValue;
    command_arguments.push_back(held);
    Expression* running = nullptr;
    for (Number* dof : dofchain_holder) {
        args = {held, dof};
        signature = {this_signature("number", isAdimensional), this_signature("dof", isAdimensional)};
        command_arguments.push_back(dof);
        Expression* command = new ZuvDslCaller2<int, int, int>(function, args, signature, name);
        running = running ? new ExpressionList(command, running) : command;
    }
    dofchain_holder.clear(); // the numbers now belong to command_arguments
    if (!running)
        return push_node(new Empty);
    return push_node(new OnOneNode(number, held, running, name));
}

namespace {

// A number node, or a read of a predefined unit variable (locked, so its
// value is the same now and when the statement runs).
const Quantity* constant_value(const Expression* e)
{
    if (const Quantity* q = e->numberValue())
        return q;
    const std::string* name = e->referencedName();
    if (!name)
        return nullptr;
    // The unit read last is looked up once: a mesh names the same one over
    // and over. Table entries are never removed, so the pointer stays valid,
    // and a locked name stays locked.
    static std::string last_name;
    static const Quantity* last_value = nullptr;
    if (last_value && *name == last_name)
        return last_value;
    if (!locked_global_variables.count(*name))
        return nullptr;
    auto it = global_variables.find(*name);
    if (it == global_variables.end())
        return nullptr;
    last_name = *name;
    last_value = &it->second;
    return last_value;
}

} // namespace

Expression* fold_constants(Expression* left, Expression* right, Quantity (*combine)(Quantity const&, Quantity const&))
{
    const Quantity* r = constant_value(right);
    const Quantity* l = r ? constant_value(left) : nullptr;
    if (!l)
        return nullptr;
    // A value that is no number or beyond the largest double is left to the
    // statement, which fails naming it when it runs.
    Quantity value;
    try {
        value = combine(*l, *r);
    } catch (const std::exception&) {
        return nullptr;
    }
    auto* folded = new Number(value);
    delete left;
    delete right;
    return folded;
}

Expression* make_comparison(int code, Expression* left, Expression* right)
{
    pop_nodes(2);
    return push_node(makeComparison(code, left, right));
}

Expression* make_not(Expression* operand)
{
    pop_nodes(1);
    return push_node(new LogicalNot(operand));
}

void enter_block() { ++block_depth; }

void leave_block()
{
    if (block_depth > 0)
        --block_depth;
}

bool read_when_run(const Expression* operand) { return block_depth > 0 || !operand->readsWithoutEffects(); }

bool read_while_parsing(Expression* operand, Quantity& value)
{
    try {
        value = operand->value();
        return true;
    } catch (const std::exception& e) {
        note_parse_time_error(e);
        return false;
    }
}

Expression* make_negation(Expression* operand)
{
    pop_nodes(1);
    // An operand read when the statement runs (read_when_run: the variables
    // it reads may be made, or change their unit, by the statements before
    // it in a block; it may do something when read, which is to happen once)
    // gives its unit each time it runs.
    auto* inner = dynamic_cast<Negation*>(operand);
    if (read_when_run(operand) || (inner && !inner->unitFixed()))
        return push_node(new Negation(operand));
    // The unit of the zero is fixed now, from the operand's value at this
    // moment; the operand itself is evaluated again when the statement runs.
    SIUnit unit = VESKunits::unitless;
    using Reading = Negation::Reading;
    Reading reading = Reading::unknown;
    if (inner) {
        // A prefix minus over a prefix minus: the value of the operand is a
        // difference from its zero, which has the zero's unit whatever its own
        // operand gives, so it is not read again (a run of n signs over an
        // operand would read that operand n (n + 1) / 2 times, and repeat what
        // reading it does as often). An error in reading the innermost operand
        // was noted when the first sign was read.
        reading = inner->reading();
        unit = inner->valueUnit();
    } else {
        Quantity value;
        if (read_while_parsing(operand, value)) {
            unit = value.Getunit();
            reading = Reading::known;
        } else {
            reading = Reading::failed;
        }
    }
    return push_node(new Negation(operand, unit, reading));
}

Expression* make_number(Quantity* value)
{
    auto* node = new Number(*value);
    delete value;
    return push_node(node);
}

Expression* make_variable_reference(std::string* name)
{
    auto* node = new VariableReference(*name, global_variables);
    delete name;
    return push_node(node);
}

Expression* make_assign(std::string* name, Expression* value)
{
    pop_nodes(1);
    auto* node = new Assign(*name, value, global_variables, locked_global_variables);
    delete name;
    return push_node(node);
}

Expression* make_convert_units(Expression* value, std::string* unit_name)
{
    pop_nodes(1);
    auto* node = new ConvertUnits(value, *unit_name, global_variables);
    delete unit_name;
    return push_node(node);
}

Expression* make_math(std::string* function, Expression* arguments)
{
    pop_nodes(1);
    std::string name = *function;
    delete function;
    // The list holds its elements the last written first.
    std::vector<Expression*> written;
    arguments->releaseChildren(written);
    delete arguments;
    std::reverse(written.begin(), written.end());
    try {
        return push_node(new ZuvMath(name, std::move(written))); // owns the arguments, also when it throws
    } catch (const std::exception& e) {
        note_parse_time_error(e);
        return push_node(new Empty);
    }
}

Expression* make_unit_test(std::string* test, Expression* operand)
{
    pop_nodes(1);
    auto* node = new UnitTypeTest(*test, operand);
    delete test;
    return push_node(node);
}

std::string unquote(const std::string& literal)
{
    std::string::size_type start = (!literal.empty() && literal[0] == 'L') ? 1 : 0;
    if (literal.size() < start + 2)
        return std::string();
    return literal.substr(start + 1, literal.size() - start - 2);
}

Expression* make_string(std::string* literal)
{
    auto* node = new ZuvString(unquote(*literal));
    delete literal;
    return push_node(node);
}

Expression* make_empty()
{
    return push_node(new Empty);
}

Expression* start_value_list(Expression* last)
{
    pop_nodes(1);
    return push_node(new ValueList(last));
}

Expression* prepend_to_value_list(Expression* element, Expression* list)
{
    pop_nodes(2);
    static_cast<ValueList*>(list)->prepend(element);
    return push_node(list);
}

Expression* make_vector(Expression* list)
{
    pop_nodes(1);
    auto* values = static_cast<ValueList*>(list);
    if (read_when_run(values))
        return push_node(values);
    // Read now, so that a list that cannot be read drops its statement before
    // the statement runs.
    for (Expression* element : values->elements()) {
        Quantity value;
        read_while_parsing(element, value);
    }
    Expression* first = values->takeFirst();
    delete values;
    return push_node(first);
}

Expression* make_print(Expression* expression)
{
    pop_nodes(1);
    auto* node = new DslPrint(expression);
    node->name = "print";
    return push_node(node);
}

Expression* make_whos()
{
    return push_node(new DslWhos(global_variables, locked_global_variables));
}

Expression* show_help()
{
    std::cout << "\n Please refer to VESK Notes for available syntax and examples. \n\n" << std::endl;
    std::cout << "Every statement, with its arguments, their units and an example, is listed in docs/language.md;"
                 " the result file is described in docs/results.md."
              << std::endl;
    return make_empty();
}

Expression* exit_safe_mode()
{
    std::cout << "    *** Commands will now be executed. " << std::endl << std::endl;
    prompt = thePrompt;
    return make_empty();
}

Expression* make_lone_add()
{
    return push_node(new DslParseError("add", input_line));
}

void end_command_statement()
{
    args.clear();
    signature.clear();
}

namespace {

// The condition of if and while must be a comparison; otherwise the refusal
// is printed with a hint and the statement becomes an empty placeholder.
Comparison* as_condition(Expression* condition, const char* refusal, const yy::location& where)
{
    if (auto* comparison = dynamic_cast<Comparison*>(condition))
        return comparison;
    std::cout << refusal << std::endl;
    std::cout << condition_hint(source_text(where)) << std::endl;
    if (!refused_condition_pending) {
        refused_condition_file = where.begin.filename != nullptr ? *where.begin.filename : std::string();
        refused_condition_line = where.begin.line;
    }
    refused_condition_pending = true;
    return nullptr;
}

bool is_arithmetic(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '^'; }

// True when `text` holds a binary arithmetic operator outside brackets.
bool has_arithmetic(const std::string& text)
{
    int depth = 0;
    bool operand = false; // an operand seen, so a sign here is binary
    for (char c : text) {
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        if (depth == 0 && is_arithmetic(c) && operand)
            return true;
        if (!std::isspace(static_cast<unsigned char>(c)))
            operand = !is_arithmetic(c);
    }
    return false;
}

std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    const auto e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

} // namespace

std::string condition_hint(const std::string& condition)
{
    static const char* const operators[] = {">=", "<=", "<>", "==", ">", "<", "&", "|"};
    int depth = 0;
    for (std::size_t i = 0; i < condition.size(); ++i) {
        const char c = condition[i];
        if (c == '"')
            i = std::min(condition.find('"', i + 1), condition.size() - 1);
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        if (depth != 0)
            continue;
        for (const char* op : operators) {
            const std::string o = op;
            if (condition.compare(i, o.size(), o) != 0)
                continue;
            std::string left = trimmed(condition.substr(0, i)), right = trimmed(condition.substr(i + o.size()));
            if (has_arithmetic(left))
                left = "(" + left + ")";
            if (has_arithmetic(right))
                right = "(" + right + ")";
            return "Hint: a comparison binds tighter than + - * / % and ^, so arithmetic beside it needs brackets: "
                   "write the condition as " + left + " " + o + " " + right;
        }
    }
    return "Hint: a condition compares two values with >, <, >=, <=, == or <> (and joins comparisons with & or |); "
           "a comparison binds tighter than + - * / % and ^, so write i < (4 + 4), not i < 4 + 4.";
}

Expression* make_if(Expression* condition, Expression* then_block, const yy::location& where)
{
    pop_nodes(2);
    if (Comparison* c = as_condition(condition, "If statement requires a comparison.", where))
        return push_node(new IfStatement(then_block, nullptr, c));
    delete condition;
    delete then_block;
    return make_empty();
}

Expression* make_if_else(Expression* condition, Expression* then_block, Expression* else_block,
                         const yy::location& where)
{
    pop_nodes(3);
    if (Comparison* c = as_condition(condition, "If statement requires a comparison.", where))
        return push_node(new IfStatement(then_block, else_block, c));
    delete condition;
    delete then_block;
    delete else_block;
    return make_empty();
}

Expression* make_while(Expression* condition, Expression* body, const yy::location& where)
{
    pop_nodes(2);
    if (Comparison* c = as_condition(condition, "While statement requires a comparison.", where))
        return push_node(new WhileStatement(body, c));
    delete condition;
    delete body;
    return make_empty();
}

namespace {

// A statement's place: from its first token to its end, where both lie in one
// file; else (a statement begun in an included file and ended after it) the
// line it ends on.
StatementSpan span_of(const yy::location& where)
{
    const bool one_file = where.first.filename != nullptr && where.end.filename != nullptr &&
                          *where.first.filename == *where.end.filename;
    if (!one_file || where.first.line > where.end.line)
        return {where.end.line, 0, where.end.line, 0};
    return {where.first.line, where.first.column, where.end.line, where.end.column};
}

} // namespace

Expression* place_block_statement(Expression* statement, const yy::location& where)
{
    pop_nodes(1);
    return push_node(new BlockStatement(statement, where.end.filename, span_of(where)));
}

Expression* chain_block_statements(Expression* first, const yy::location& where, Expression* rest)
{
    pop_nodes(2);
    return push_node(new ExpressionList(new BlockStatement(first, where.end.filename, span_of(where)), rest));
}

namespace {

// Ends the program of the transcript, when one is open.
void close_transcript_program()
{
    if (ZuvDslCallerBase::cppfile) {
        *ZuvDslCallerBase::cppfile << "}" << std::endl;
        ZuvDslCallerBase::cppfile->flush();
    }
}

} // namespace

Expression* make_restart()
{
    args.clear();
    signature.clear();
    close_transcript_program();
    return make_command(wipe_model, "wipe_model", {}, 0);
}

namespace {

// Set once an exit word has ended the script.
bool exit_pending = false;

// Thrown by an exit word that runs inside a block: the rest of the block and
// of its top-level statement does not run.
struct ExitRequest
{
};

// The end of the script at an exit word: the transcript's program closes,
// the word's farewell is printed and the model is cleared.
void end_script(const std::string& word)
{
    close_transcript_program();
    static const std::pair<const char*, const char*> farewells[] = {
        {"quit", "quit: \n/kwit/ \nverb \n   1. leave (a place), usually permanently. \n "},
        {"exit", "All exits are marked by the \"exit\" word..."},
        {"bye", "How polite! Bye, have a nice day!"},
        {"zdravo", "Takodje!"},
        {"vozdra", "Takodje!"},
        {"dvojka", "i ja tebi ..."},
        {"voljno", "jel' na mestu voljno ili samo voljno ..."},
        {"zaijian", "Oh, you speak Chinese! Zaijian! "},
        {"tschuess", "Oh, wie naett, uf Wiederluege"},
        {"geia-sou", "S' euxaristw polu! Geia sou kai sena!"},
        {"tchau", "Oh, you speak Portuguese, Vou sentir sua falta! Tchau!"},
        {"sair", "Oh, you speak Portuguese, Ja vai? Tchau tchau!"},
        {"khoda-hafez", "Oh, you speak Persian, be omide didar! Khoda negahdar!"},
        {"doei", "Oh you are a dutchman, houdoe!"},
        {"nasvidenje", "Oh, you speak Slovenian,  Veselje in vljudnost naredita lep dan!"},
        {"ajde-bok", "Oh, you speak Croatian!"},
        {"izhod", "Oh, you speak Slovenian, Che se zdi, da se je ta zabava konchala prehitro, jo lahko vedno "
                  "zachnesh znova!"},
        {"czesz", "Oh, you speak Polish!"},
    };
    for (const auto& [text, farewell] : farewells)
        if (word == text)
            std::cout << farewell << std::endl;
    end_run_model(word);
    exit_pending = true;
}

// An exit word inside a block: ends the script when it runs.
class ExitStatement : public DslAction
{
public:
    explicit ExitStatement(std::string word) : word_(std::move(word)) { name = "exit"; }
    Expression* clone() const override { return new ExitStatement(word_); }
    void execute() override
    {
        end_script(word_);
        throw ExitRequest{};
    }

private:
    std::string word_;
};

} // namespace

Expression* exit_word(std::string* word)
{
    const std::string text = *word;
    delete word;
    // A block's exit word ends the script only if, and when, it runs.
    if (block_depth > 0)
        return push_node(new ExitStatement(text));
    // The script ends here: the rule accepts the parse at once and clears the
    // nodes, this statement's one among them, which never runs.
    end_script(text);
    return make_empty();
}

bool take_exit_request()
{
    const bool requested = exit_pending;
    exit_pending = false;
    return requested;
}

namespace {
void run_statement(Expression* statement, const std::string& place, StatementSpan span);
void show_statement_that_failed(const std::string& place, StatementSpan span);
} // namespace

void run_top_level_statement(Expression* statement, const yy::location& where)
{
    const std::string* file = where.end.filename;
    const StatementSpan span = span_of(where);
    std::string place = file != nullptr && !file->empty() ? *file : curfilename;
    if (place.empty() || place == "STDIN")
        place = "standard input";
    memory_guard::hold_reserve();
    if (refused_condition_pending) {
        refused_condition_pending = false;
        std::string at = refused_condition_file.empty() ? place : refused_condition_file;
        if (at == "STDIN")
            at = "standard input";
        begin_statement(at, {refused_condition_line, 0, refused_condition_line, 0});
        note_refused_statement();
        // Placed before the statement runs: the runs of its blocks that
        // follow are told of it.
        show_statement_that_failed(at, {refused_condition_line, 0, refused_condition_line, 0});
    } else {
        begin_statement(place, span);
    }
    // The timing report splits the time of a script into reading it
    // ("Parsing") and running its statements ("Model_Building"); analysis
    // runs are timed by their own phases.
    auto* action = dynamic_cast<DslAction*>(statement);
    const bool analysis = action != nullptr && action->name.rfind("simulate_", 0) == 0;
    globalVESKTimer.stop("Parsing");
    if (!analysis)
        globalVESKTimer.start("Model_Building");
    const int runs_before = stage_runs_started(), refusals_before = memory_guard::refusal_count(),
              failed_before = failed_statement_count();
    run_statement(statement, place, span);
    // A failure that gave only its own message (a command refused, a
    // condition refused, a locked name) is placed too.
    std::string failed_file;
    StatementSpan failed_span;
    if (failure_not_shown(failed_file, failed_span))
        show_statement_that_failed(failed_file, failed_span);
    if (!analysis)
        globalVESKTimer.stop("Model_Building");
    globalVESKTimer.start("Parsing");
    end_statement();
    // An analysis run (of the statement or of its blocks) that the want of
    // memory ended: its stage's file counts the statement among the failed.
    if (failed_statement_count() != failed_before && memory_guard::refusal_count() != refusals_before &&
        stage_runs_started() != runs_before)
        note_run_refused_for_memory();
    if (FLAG_interactive_mode == 1 && !exit_pending)
        std::cout << prompt << std::flush;
}

namespace {

// Says which statement of the script failed, quoting its line, so that the
// user sees what was written wrong and where.
// Input that cannot be read again (typed or piped in) is named by the lines
// the statement spans.
void show_statement_that_failed(const std::string& place, StatementSpan span)
{
    const std::string text = statement_text(place, span);
    // A file's name in quotes, as the closing line writes it.
    const std::string shown = place == "standard input" ? place : "\"" + place + "\"";
    if (!text.empty())
        std::cout << "The statement that failed, at line " << span.line << " of " << shown << ": " << text
                  << std::endl;
    else if (span.end_line > span.line)
        std::cout << "The statement that failed, at lines " << span.line << " to " << span.end_line << " of "
                  << shown << "." << std::endl;
    else
        std::cout << "The statement that failed, at line " << span.line << " of " << shown << "." << std::endl;
    note_failure_shown();
}

// The statement of a block that failed, where one did, else the top-level
// statement at `place`, `span`.
void show_failed_statement(std::string place, StatementSpan span)
{
    running_statement(place, span);
    show_statement_that_failed(place, span);
}

void run_statement(Expression* statement, const std::string& place, StatementSpan span)
{
    if (parse_time_error_pending) {
        parse_time_error_pending = false;
        std::cout << parse_time_error << std::flush;
        std::cout << "The error came while the statement was read: it was not run." << std::endl;
        show_failed_statement(place, span);
        return_control_to_user();
        clear_stack();
    } else if (statement) {
        auto* action = dynamic_cast<DslAction*>(statement);
        try {
            if (action)
                action->value();
            else
                statement->value();
        } catch (const ExitRequest&) {
            // An exit word of the statement's blocks ended the script.
        } catch (const std::bad_alloc& e) {
            // Memory the machine cannot give ends the statement, not the run;
            // the room kept for it lets the run go on and end.
            memory_guard::release_reserve();
            memory_guard::note_refusal();
            std::cout << "ERROR: this statement needs more memory than " << memory_guard::shortage()
                      << "; it was not completed.";
            // A line of a user's file too long for the memory is named.
            if (const auto* line = dynamic_cast<const text_file::MemoryForALine*>(&e))
                std::cout << " The memory ran out reading " << line->reading()
                          << " (a file of lines that long is seldom a text file).";
            std::cout << std::endl;
            show_failed_statement(place, span);
            return_control_to_user();
        } catch (const ArgumentRefused&) {
            // The argument's own line named it and the unit it needs; the
            // statement, in the script's words, is all that is left to say.
            show_failed_statement(place, span);
            return_control_to_user();
        } catch (const std::exception& e) {
            // The statement that failed is quoted on the line after, in the
            // script's words.
            std::cout << "Error: the statement could not be " << (action ? "run" : "evaluated") << ": "
                      << error_text(e) << std::endl;
            show_failed_statement(place, span);
            return_control_to_user();
        }
        clear_stack();
    }
}

} // namespace

void recover_from_syntax_error()
{
    // The parser goes on at the level of the script's statements.
    block_depth = 0;
    parse_time_error_pending = false;
    refused_condition_pending = false;
    clear_stack();
    error_behavior();
}
