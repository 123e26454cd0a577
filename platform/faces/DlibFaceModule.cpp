// The entry of the faces module: dlib with BLAS and LAPACK is mapped only once faces are first
// looked for.

#include "DlibFaceDetector.h"
#include "PluginLoader.h"

extern "C" ZENTROPE_PLUGIN_ENTRY zentrope::platform::FaceDetector* zentrope_faces_module()
{
    static zentrope::platform::DlibFaceDetector detector;
    return &detector;
}
