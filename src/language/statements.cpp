#include "language/statements.h"

#include "language/failures.h"

#include <iomanip>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "language/VESKunits.h"
#include "numerics/StopRequest.h"

namespace {
Comparison* cloneCondition(Comparison const* c) { return c ? static_cast<Comparison*>(c->clone()) : nullptr; }
} // namespace

DslAction::DslAction() : result(0.0, VESKunits::unitless), name("DslAction") {}

Quantity DslAction::value()
{
    execute();
    return result;
}

DslPrint::DslPrint(Expression* expression) : expression_(expression) {}

DslPrint::~DslPrint() { deleteTree(expression_); }

void DslPrint::releaseChildren(std::vector<Expression*>& out) { releaseParts(out, {&expression_}); }

Expression* DslPrint::clone() const
{
    auto* copy = new DslPrint(cloneOf(expression_));
    copy->result = result;
    copy->name = name;
    return copy;
}

void DslPrint::execute()
{
    checkStackRoom();
    // A list of values shows as its first element, read after the others.
    Expression* shown = expression_;
    while (auto* list = dynamic_cast<ValueList*>(shown)) {
        list->readAllButFirst();
        shown = list->first();
    }
    // The line is made first, in the console's settings (a width set for
    // the next output is taken by the line), and printed in one output
    // operation: one write to the console and one to the run log.
    std::ostringstream line;
    line.copyfmt(std::cout);
    std::cout.width(0);
    if (auto const* v = dynamic_cast<VariableReference const*>(shown))
        line << v->GetName() << " = ";
    try {
        if (auto const* s = dynamic_cast<ZuvString const*>(shown))
            line << s->GetString();
        else
            line << shown->value();
    } catch (...) {
        // The name is written before the variable is read: a failing read
        // leaves it and " = " on an unfinished line.
        std::cout << line.view() << std::flush;
        throw;
    }
    line << '\n';
    std::cout << line.view() << std::flush;
}

DslWhos::DslWhos(VariableTable& variables, LockedNames& locked) : variables_(&variables), locked_(&locked) {}

Expression* DslWhos::clone() const { return new DslWhos(*variables_, *locked_); }

void DslWhos::execute()
{
    std::cout << std::endl << "Declared variables:" << std::endl;
    for (auto const& [varname, q] : *variables_) {
        std::cout << (locked_->count(varname) ? "  * " : "    ") << std::setw(8) << varname << " = "
                  << std::setw(15) << q.Getvalue() << " [" << q.Getunit().GetSymbol() << "]" << std::endl;
    }
    std::cout << std::endl << "    * = locked variable" << std::endl;
}

DslParseError::DslParseError(std::string text, std::int64_t line) : text_(std::move(text)), line_(line) {}

Expression* DslParseError::clone() const { return new DslParseError(text_, line_); }

void DslParseError::execute()
{
    std::cout << "Line " << line_ << ": Parse error --> " << text_ << std::endl;
    note_statement_failure();
}

Assign::Assign(std::string name, Expression* expression, VariableTable& variables, LockedNames locked)
    : name_(std::move(name)), expression_(expression), variables_(&variables), locked_(std::move(locked))
{
}

Assign::~Assign() { deleteTree(expression_); }

void Assign::releaseChildren(std::vector<Expression*>& out) { releaseParts(out, {&expression_}); }

Expression* Assign::clone() const { return new Assign(name_, cloneOf(expression_), *variables_, locked_); }

Quantity Assign::value()
{
    if (locked_.count(name_)) {
        // Not an error: the name keeps its value, the right-hand side is not
        // read and the script goes on. Where the assignment stands is said
        // once (a loop passes it again), with the name to give instead.
        std::cout << " Cannot assign to " << name_ << " variable is locked." << std::endl;
        static std::set<std::string> told;
        const std::string place = running_statement_place();
        const bool constant = language_constants.count(name_) != 0;
        if (place.empty() || told.insert(place + '\n' + name_).second)
            std::cout << name_ << (constant ? " is a constant" : " is a unit")
                      << " of the language and keeps its value: the assignment"
                      << (place.empty() ? std::string() : " at " + place)
                      << " is not made, and the script goes on. Give the variable another name (such as " << name_
                      << "_1)." << std::endl;
        auto const it = variables_->find(name_);
        return it == variables_->end() ? Quantity() : it->second;
    }
    Quantity const q = numericValue(*expression_);
    (*variables_)[name_] = q;
    return q;
}

IfStatement::IfStatement(Expression* then_part, Expression* else_part, Comparison* condition)
    : then_part_(then_part), else_part_(else_part), condition_(condition)
{
}

IfStatement::~IfStatement()
{
    deleteTree(condition_);
    deleteTree(then_part_);
    deleteTree(else_part_);
}

void IfStatement::releaseChildren(std::vector<Expression*>& out)
{
    Expression* condition = condition_;
    condition_ = nullptr;
    releaseParts(out, {&condition, &then_part_, &else_part_});
}

Expression* IfStatement::clone() const
{
    return new IfStatement(cloneOf(then_part_), cloneOf(else_part_), cloneCondition(condition_));
}

Quantity IfStatement::value()
{
    checkStackRoom();
    Quantity result;
    if (condition_->truth()) {
        if (then_part_)
            result = then_part_->value();
    } else if (else_part_) {
        result = else_part_->value();
    }
    return result;
}

BlockStatement::BlockStatement(Expression* statement, const std::string* file, StatementSpan span)
    : statement_(statement), file_(file), span_(span)
{
}

BlockStatement::~BlockStatement() { deleteTree(statement_); }

void BlockStatement::releaseChildren(std::vector<Expression*>& out) { releaseParts(out, {&statement_}); }

Expression* BlockStatement::clone() const { return new BlockStatement(cloneOf(statement_), file_, span_); }

Quantity BlockStatement::value()
{
    if (statement_ == nullptr)
        return Quantity(0.0, VESKunits::unitless);
    // An error that leaves the statement keeps its mark (see failures.h).
    const StatementLine outer = enter_block_statement({file_, span_});
    Quantity result = statement_->value();
    leave_block_statement(outer);
    return result;
}

WhileStatement::WhileStatement(Expression* body, Comparison* condition) : body_(body), condition_(condition) {}

WhileStatement::~WhileStatement()
{
    deleteTree(condition_);
    deleteTree(body_);
}

void WhileStatement::releaseChildren(std::vector<Expression*>& out)
{
    Expression* condition = condition_;
    condition_ = nullptr;
    releaseParts(out, {&condition, &body_});
}

Expression* WhileStatement::clone() const { return new WhileStatement(cloneOf(body_), cloneCondition(condition_)); }

Quantity WhileStatement::value()
{
    checkStackRoom();
    Quantity result;
    while (condition_->truth()) {
        // A loop without commands still stops when a signal asks the run to end.
        stop_request::honour();
        if (body_)
            result = body_->value();
    }
    return result;
}
