#pragma once
// Statements of the input language: actions (print, whos, the parse-error
// statement and, in ZUVDSLCALLER.h, the command objects), assignment and the
// if and while statements. Each owns the expressions in its fields.
#include <cstdint>
#include <string>

#include "language/conditions.h"
#include "language/expressions.h"
#include "language/failures.h"
#include "language/variables.h"

// A statement that acts when it runs. The statement loop names a failing
// action by `name`.
class DslAction : public Expression
{
public:
    DslAction();
    // Runs execute() and returns the result.
    Quantity value() override;
    virtual void execute() = 0;

    Quantity result;
    std::string name;
};

// print: a variable as "x = value", a text literal as its text, anything else
// as its value.
class DslPrint : public DslAction
{
public:
    explicit DslPrint(Expression* expression);
    DslPrint(DslPrint const&) = delete;
    DslPrint& operator=(DslPrint const&) = delete;
    ~DslPrint() override;
    Expression* clone() const override;
    void releaseChildren(std::vector<Expression*>& out) override;
    void execute() override;

private:
    Expression* expression_;
};

// whos: lists every variable, marking the locked ones.
class DslWhos : public DslAction
{
public:
    DslWhos(VariableTable& variables, LockedNames& locked);
    Expression* clone() const override;
    void execute() override;

private:
    VariableTable* variables_;
    LockedNames* locked_;
};

// A command word standing alone: reports the line and the text.
class DslParseError : public DslAction
{
public:
    DslParseError(std::string text, std::int64_t line);
    Expression* clone() const override;
    void execute() override;

private:
    std::string text_;
    std::int64_t line_;
};

// name = expression. A locked name keeps its value: the assignment is not
// made, its right side is not evaluated, a message says so and the statement
// does not fail.
class Assign : public Expression
{
public:
    Assign(std::string name, Expression* expression, VariableTable& variables, LockedNames locked);
    Assign(Assign const&) = delete;
    Assign& operator=(Assign const&) = delete;
    ~Assign() override;
    Expression* clone() const override;
    void releaseChildren(std::vector<Expression*>& out) override;
    Quantity value() override;

private:
    std::string name_;
    Expression* expression_;
    VariableTable* variables_;
    LockedNames locked_;
};

class IfStatement : public Expression
{
public:
    // `else_part` may be null.
    IfStatement(Expression* then_part, Expression* else_part, Comparison* condition);
    IfStatement(IfStatement const&) = delete;
    IfStatement& operator=(IfStatement const&) = delete;
    ~IfStatement() override;
    Expression* clone() const override;
    void releaseChildren(std::vector<Expression*>& out) override;
    Quantity value() override;

private:
    Expression* then_part_;
    Expression* else_part_;
    Comparison* condition_;
};

// A statement of a block with its place in its file: while it runs, a
// failure of it is placed there (not at the top-level statement that holds
// the block).
class BlockStatement : public Expression
{
public:
    BlockStatement(Expression* statement, const std::string* file, StatementSpan span);
    BlockStatement(BlockStatement const&) = delete;
    BlockStatement& operator=(BlockStatement const&) = delete;
    ~BlockStatement() override;
    Expression* clone() const override;
    void releaseChildren(std::vector<Expression*>& out) override;
    Quantity value() override;
    bool readsWithoutEffects() const override { return statement_ != nullptr && statement_->readsWithoutEffects(); }

private:
    Expression* statement_;
    const std::string* file_;
    StatementSpan span_;
};

class WhileStatement : public Expression
{
public:
    WhileStatement(Expression* body, Comparison* condition);
    WhileStatement(WhileStatement const&) = delete;
    WhileStatement& operator=(WhileStatement const&) = delete;
    ~WhileStatement() override;
    Expression* clone() const override;
    void releaseChildren(std::vector<Expression*>& out) override;
    Quantity value() override;

private:
    Expression* body_;
    Comparison* condition_;
};
