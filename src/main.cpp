// skinledger: profit per BUFF sale of items bought on the Steam Community Market.
#include "app/run.hpp"

int main(int argc, char** argv) {
    return runProgram(argc, argv, shippedConfig());
}
