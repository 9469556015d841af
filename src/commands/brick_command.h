#pragma once
// The command of every brick statement. A statement rule binds it to the
// class it makes, by the class's registered name, to the label of its
// messages and to the count of the class's nodes; the types that follow are
// those of the numbers after the material:
//
//     make_command(add_brick<"EightNodeBrick_up", "add_element_brick_8node_up", 8,
//                            double, double, double, double, double, double, double, double, double>,
//                  "add_element_brick_8node_up", {...}, 19)
//
// The command's arguments are those of the statement: the element's number,
// the node tags, the material's number, the numbers. A statement that gives
// number_of_gauss_points binds add_brick_of_order, which takes the order
// after the element's number and makes the class whose name is the pattern
// with {Order} replaced by the order's word (One to Six):
//
//     add_brick_of_order<"EightNodeBrickOrder{Order}_up", "add_element_brick_8node_up_variable_...", 8, ...>
//
// (an order outside 1 to 6 goes to the class of order one, whose maker
// reports the material first, then the order; a pattern without {Order}
// names one class whatever the order, whose maker checks it). A class
// without a material takes add_brick_without_material.
//
// The command finds the maker that the class's registration row entered
// (elements/bricks/BrickMaker.h), which checks the statement's numbers, makes
// the brick and hands it to the model, with the class's messages. It returns
// 0 when the brick joined the model and -1 after the messages; nothing is
// stored when it fails. A name that no maker answers, or a maker that takes
// other numbers, is refused with a message.
#include <cstddef>
#include <utility>

#include "commands/class_command.h"

// Makes the brick class named `className` (with {Order} replaced when the
// statement gives `order`) from the statement's numbers: `nodeCount` node
// tags, the material's number unless `material` is null, and `count`
// numbers after it.
int add_brick_element(const char* className, const char* label, int number, const int* order, const int* nodes,
                      std::size_t nodeCount, const int* material, const double* numbers, std::size_t count);

namespace brick_command_detail {

template <std::size_t, class T>
using Each = T;

// The command of one binding, over the positions of the class's nodes.
template <FixedText className, FixedText label, class Positions, class... Numbers>
struct Bound;
template <FixedText className, FixedText label, std::size_t... P, class... Numbers>
struct Bound<className, label, std::index_sequence<P...>, Numbers...> {
    static int fixed(int number, Each<P, int>... nodes, int material, Numbers... numbers) {
        return call(number, nullptr, {nodes...}, &material, {static_cast<double>(numbers)..., 0.0});
    }
    static int ofOrder(int number, int order, Each<P, int>... nodes, int material, Numbers... numbers) {
        return call(number, &order, {nodes...}, &material, {static_cast<double>(numbers)..., 0.0});
    }
    static int withoutMaterial(int number, Each<P, int>... nodes, Numbers... numbers) {
        return call(number, nullptr, {nodes...}, nullptr, {static_cast<double>(numbers)..., 0.0});
    }

private:
    static int call(int number, const int* order, const int (&nodes)[sizeof...(P)], const int* material,
                    const double (&numbers)[sizeof...(Numbers) + 1]) {
        return add_brick_element(className.text, label.text, number, order, nodes, sizeof...(P), material, numbers,
                                 sizeof...(Numbers));
    }
};

template <FixedText className, FixedText label, std::size_t nodes, class... Numbers>
using BoundTo = Bound<className, label, std::make_index_sequence<nodes>, Numbers...>;

}  // namespace brick_command_detail

template <FixedText className, FixedText label, std::size_t nodes, class... Numbers>
inline constexpr auto add_brick = &brick_command_detail::BoundTo<className, label, nodes, Numbers...>::fixed;

template <FixedText classPattern, FixedText label, std::size_t nodes, class... Numbers>
inline constexpr auto add_brick_of_order =
    &brick_command_detail::BoundTo<classPattern, label, nodes, Numbers...>::ofOrder;

template <FixedText className, FixedText label, std::size_t nodes, class... Numbers>
inline constexpr auto add_brick_without_material =
    &brick_command_detail::BoundTo<className, label, nodes, Numbers...>::withoutMaterial;
