// A layer probe: includes one header against the include directories of one library. The build
// of a probe whose header lies above that library must fail (see tests/CMakeLists.txt).
#include PROBE_HEADER

int zm_layer_probe() { return 0; }
