// Entry point of the vesk program.
#include <iostream>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::cerr << "vesk: this build cannot run scripts yet: the input language's parser is not built." << std::endl;
    return 1;
}
