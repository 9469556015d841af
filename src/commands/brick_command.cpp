#include "commands/brick_command.h"

#include <iostream>
#include <string>

#include "commands/session.h"
#include "domain/Domain.h"
#include "elements/bricks/BrickMaker.h"

namespace {

// The class a pattern names for a Gauss order: {Order} replaced by the
// order's word. An order outside 1 to 6 takes the word of order one, so that
// the statement's messages come as its class's maker writes them (the
// material, then the order).
std::string classOfOrder(const char* pattern, int order) {
    static const char* const words[] = {"One", "Two", "Three", "Four", "Five", "Six"};
    static const std::string placeholder = "{Order}";
    std::string name(pattern);
    const std::string::size_type at = name.find(placeholder);
    if (at != std::string::npos)
        name.replace(at, placeholder.size(), words[order >= 1 && order <= 6 ? order - 1 : 0]);
    return name;
}

}  // namespace

int add_brick_element(const char* className, const char* label, int number, const int* order, const int* nodes,
                      std::size_t nodeCount, const int* material, const double* numbers, std::size_t count) {
    const std::string name = order != nullptr ? classOfOrder(className, *order) : std::string(className);
    const brick_maker::Shape shape{static_cast<int>(nodeCount), material != nullptr, static_cast<int>(count)};
    const brick_maker::Entry* entry = brick_maker::find(name);
    if (entry == nullptr || !(entry->shape == shape)) {
        std::cerr << "Error: (" << label << ") Element " << number << ": no brick class " << name << " takes "
                  << nodeCount << " nodes" << (material != nullptr ? ", a material" : "") << " and " << count
                  << " numbers; the element is not made." << std::endl;
        return -1;
    }
    const brick_maker::Statement statement{label,
                                           number,
                                           order != nullptr,
                                           order != nullptr ? *order : 0,
                                           nodes,
                                           material != nullptr ? *material : 0,
                                           numbers};
    return entry->make(theDomain, statement);
}
