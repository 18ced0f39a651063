#include "app/AppShell.h"

int main(int argc, char** argv)
{
    return runVellisca(argc, argv);
}
