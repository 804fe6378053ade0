// rovcli: lends a local drive or image file to the server as a virtual drive.
#include "rovcli/src/RovcliAPP.h"

int main(int argc, char** argv) { return rov::rovcliMain(argc, argv); }
