/*
 * Draws a finished RenderFrame with OpenGL ES 3. Render uploads the frame's instance, effect and
 * 2D data, runs the camera passes into the screen target or offscreen ones, lays the 2D batches on
 * top and resolves multisampling; Present then copies the screen target to the window, unless the
 * frame was drawn there directly. Impl owns the GL objects and caches meshes by address and render
 * targets by id, while a texture carries its own handle; changed versions trigger new uploads. All
 * of it needs the backend's GL context to be current. After a failed start impl_ is null and
 * nothing is drawn.
 */
#include "platform/render/gl/GlRenderBackend.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5_webgl.h>
#endif

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"
#include "platform/render/gl/GlShaders.h"

namespace {
#ifdef __EMSCRIPTEN__
constexpr bool kBrowser = true;
#else
constexpr bool kBrowser = false;
#endif
// Ids start at 1, so the initial gpuContext of 0 in a texture matches no context.
uint32_t nextContextId = 1;

// Interleaved to match attributes 0 to 3 in MeshFor: 12 + 12 + 8 + 4 = 36 bytes a vertex, with the
// colour bytes normalised to 0..1 by GL.
struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};

// A colour target with depth, multisampled or not; `resolveFbo` holds the sampled picture.
struct GlTarget {
    // The RenderTexture version these objects were made for; TargetFor rebuilds them on a
    // mismatch.
    uint32_t version = 0;
    int width = 0, height = 0, samples = 1;
    bool depth = true;
    bool window = false;  // the window's own framebuffer (0): nothing to create or resolve
    // With one sample, colorTex is attached to fbo itself and resolveFbo is the same framebuffer.
    // With more, fbo draws into colorRb, and colorTex hangs on a separate resolveFbo.
    GLuint fbo = 0, colorRb = 0, depthRb = 0, resolveFbo = 0, colorTex = 0;

    // The window's framebuffer is number 0, which would otherwise look like a target that was
    // never created.
    bool Usable() const { return fbo != 0 || window; }

    // Frees whatever exists and resets the fields to their defaults, so calling it on an empty
    // target or twice does no harm. The comparison keeps a framebuffer shared by fbo and
    // resolveFbo from being deleted twice.
    void Destroy() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (resolveFbo && resolveFbo != fbo) glDeleteFramebuffers(1, &resolveFbo);
        if (colorRb) glDeleteRenderbuffers(1, &colorRb);
        if (depthRb) glDeleteRenderbuffers(1, &depthRb);
        if (colorTex) glDeleteTextures(1, &colorTex);
        *this = GlTarget();
    }

    // Rebuilds the target from nothing and returns whether its framebuffers are complete.
    // `samples` keeps the clamped count: a request for 16 on a driver with at most 4 gives 4, and
    // a request for 0 gives 1.
    bool Create(int w, int h, int wantSamples, bool withDepth) {
        Destroy();
        GLint maxSamples = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        width = w;
        height = h;
        samples = std::max(1, std::min(wantSamples, int(maxSamples)));
        depth = withDepth;
        glGenTextures(1, &colorTex);
        glBindTexture(GL_TEXTURE_2D, colorTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The texture has no mipmaps, and GL's default minifying filter needs them: without this
        // line the texture would be incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        // The shaders cannot read a multisampled renderbuffer as a texture, so drawing goes there
        // and Resolve copies the averaged result into colorTex.
        if (samples > 1) {
            glGenRenderbuffers(1, &colorRb);
            glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
        } else {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0);
        }
        if (withDepth) {
            glGenRenderbuffers(1, &depthRb);
            glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
            // A framebuffer is complete only when its attachments agree on the sample count, so
            // depth has to follow colour.
            if (samples > 1)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
            else
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
        }
        // Checked while fbo is still bound; the multisampled case binds resolveFbo next and needs
        // a check of its own.
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (samples > 1) {
            glGenFramebuffers(1, &resolveFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0);
            ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        } else {
            resolveFbo = fbo;
        }
        return ok;
    }

    // Copies the multisampled colour into colorTex; with one sample the picture is there already.
    // GL requires equal source and destination rectangles for such a blit. It leaves other
    // framebuffers bound, so whoever draws next must bind its own. The blit obeys the scissor
    // test, which has to be off here.
    void Resolve() const {
        if (samples <= 1) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
};

struct GpuMesh {
    // Does not keep the mesh alive. MeshFor compares it with the mesh it is asked for, because a
    // new Mesh can be allocated at the address of a freed one and then finds the old entry.
    std::weak_ptr<Mesh> owner;
    uint32_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<std::pair<uint32_t, uint32_t>> submeshes;  // first index, index count
};

// A program whose shaders are sent to be compiled and linked but not yet asked about: in a
// browser only the first question (status, log, uniform) waits for the GPU process.
struct PendingProgram {
    GLuint program = 0, vertex = 0, fragment = 0;
};

// Asks for no status, so a failure goes unnoticed until FinishLink. That must be called once on
// the result, as it also deletes the two shader objects.
PendingProgram StartLink(const char* vs, const char* fs) {
    PendingProgram p;
    p.vertex = glCreateShader(GL_VERTEX_SHADER);
    p.fragment = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(p.vertex, 1, &vs, nullptr);
    glShaderSource(p.fragment, 1, &fs, nullptr);
    glCompileShader(p.vertex);
    glCompileShader(p.fragment);
    p.program = glCreateProgram();
    glAttachShader(p.program, p.vertex);
    glAttachShader(p.program, p.fragment);
    glLinkProgram(p.program);
    return p;
}

// The program of a StartLink, or 0 when a shader does not compile or the program does not link
// (logged).
GLuint FinishLink(const PendingProgram& p, const char* name) {
    bool compiled = true;
    // Both shaders are checked before giving up, so that one run logs the errors of both.
    for (GLuint s : {p.vertex, p.fragment}) {
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (ok) continue;
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("Shader ") + name + " does not compile: " + log);
        compiled = false;
    }
    // Detached, the shader objects (and the compiler's form of them) are freed now rather than
    // with the program.
    glDetachShader(p.program, p.vertex);
    glDetachShader(p.program, p.fragment);
    glDeleteShader(p.vertex);
    glDeleteShader(p.fragment);
    // The link status of a program with a broken shader would only add a second, less useful
    // message.
    if (!compiled) {
        glDeleteProgram(p.program);
        return 0;
    }
    GLint ok = 0;
    glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p.program, sizeof log, nullptr, log);
        Log::Error(std::string("Program ") + name + " does not link: " + log);
        glDeleteProgram(p.program);
        return 0;
    }
    return p.program;
}

// For programs needed at once: the status query follows the link directly and waits for the
// compiler.
GLuint Link(const char* vs, const char* fs, const char* name) { return FinishLink(StartLink(vs, fs), name); }

// Replaces the content of a buffer that changes every frame. The storage is specified anew each
// time, so the driver can hand out fresh memory instead of waiting until the GPU has finished with
// the last frame's. `capacity` is in bytes and belongs to this one buffer. The buffer stays bound
// to `target`.
void Upload(GLenum target, GLuint buffer, size_t bytes, const void* data, size_t& capacity) {
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        // Doubling keeps a slowly growing scene from reallocating each frame: with 1000 bytes
        // allocated, a need of 1100 gives 2000, while a need of 5000 gives exactly 5000.
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    } else {
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);  // orphan
    }
    if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Folds a light's intensity into its colour, so the shader gets one vector; alpha is dropped.
Vector3 Scaled(const Color& c, float k) { return Vector3(c.r, c.g, c.b) * k; }
}  // namespace

// The GL state of one backend in one context. Init makes what every frame may need, the Ensure
// methods link further programs on demand, MeshFor, TextureOf and TargetFor create or refresh
// resources as they are drawn, and CollectGarbage and Destroy free them.
struct GlRenderBackend::Impl {
    uint32_t contextId = nextContextId++;
    // The 2D and background programs are linked at once (the first frame needs them); the lit,
    // effect and present programs on first use (the browser's loader makes the first two
    // earlier), so that a start whose first frames show only the UI pays for neither their
    // linking nor their first use then. 0 after a failed link
    // (logged once): what needs it is not drawn.
    GLuint lit = 0, fx = 0, ui = 0, gradient = 0, present = 0, presentVao = 0;
    // Set before the attempt, so a failed link is neither repeated nor logged again on each frame.
    bool litTried = false, fxTried = false, presentTried = false;
    // The lit and effect programs when StartScenePrograms has set them going.
    PendingProgram litPending, fxPending;
    bool compilerHeld = true;  // released after the first frame (freeing it takes a moment)
    GLint presentTexture = -1;
    bool software = false;  // a CPU rasteriser (llvmpipe, softpipe, SwiftShader)
    int maxSamples = 16;
    // Frames with one sample per pixel go straight into the window's framebuffer (it has a
    // depth buffer): no screen target, no present pass.
    bool directAllowed = false;
    // Decided anew by each Render. Screen(), Present and ReadPixels all follow it, so they agree
    // on where the last frame lies.
    bool direct = false;
    GlTarget window;
    // The last frame drawn straight into the window; the next waits for it before drawing, so
    // that a software rasteriser works on one frame while the next is built (as it did when
    // the present pass sampled the screen target) instead of queueing frames, each with its
    // own binned geometry.
    GLsync lastFrame = nullptr;
    struct {
        GLint viewProjection, cameraPosition, toKey, keyColor, keyWrap, toFill, fillColor, rimColor, rimPower, skyColor,
            groundColor, specular, shininess, texture;
    } litU{};
    GLint fxViewProjection = -1, fxTexture = -1, fxPremultiplied = -1, uiScreenSize = -1, uiTexture = -1,
          gradientScreenSize = -1;

    GLuint instanceVbo = 0;
    // The capacities of the streamed buffers are in bytes and are kept up to date by Upload.
    size_t instanceCapacity = 0;
    GLuint fxVao = 0, fxVbo = 0, fxIbo = 0;
    size_t fxVboCapacity = 0, fxIboCapacity = 0;
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    size_t uiVboCapacity = 0;
    // Counts quads, not bytes, since the index buffer it describes is filled by SetupUiQuads
    // rather than streamed.
    uint32_t uiQuadCapacity = 0;
    GLuint gradientVao = 0, gradientVbo = 0;

    GlTarget screen;
    // An unordered_map leaves its values in place as it grows, so the pointers that MeshFor and
    // TargetFor return survive later insertions. They end when CollectGarbage erases the entry.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<uint64_t, GlTarget> targets;
    // The scratch vectors are members so that their memory is reused from one upload to the next.
    std::vector<MeshVertex> meshScratch;
    std::vector<uint32_t> indexScratch;
    std::vector<uint32_t> quadIndices;
    // Ids noted by the release hook; their framebuffers are freed by the next Render.
    std::vector<uint64_t> deadTargets;
    std::vector<const Mesh*> deadMeshes;
    int64_t frames = 0;
    // Points to the caller's statistics during Render and is null outside it. The drawing methods
    // count into it without a check, so they may only run from there.
    FrameStats* stats = nullptr;

    // The backend on which the release hooks act. The hooks are plain function pointers and cannot
    // capture one, so they find it through this static.
    static Impl*& Live() {
        static Impl* live = nullptr;
        return live;
    }

    bool Init();
    bool EnsureLit();
    bool EnsureFx();
    bool LinkLit();
    bool LinkFx();
    void StartScenePrograms();
    bool EnsurePresent();
    // Where passes without a target and the 2D layer go: the window itself in direct mode, the
    // offscreen screen target otherwise.
    GlTarget& Screen() { return direct ? window : screen; }
    void Destroy();
    GpuMesh* MeshFor(const MeshPtr& mesh);
    void BindTexture(const Texture* texture);
    GLuint TextureOf(const Texture* texture);
    GlTarget* TargetFor(const RenderTarget* target);
    void CollectGarbage();
    void SetupUiQuads(uint32_t quads);
    void DrawPass(const RenderFrame& frame, const CameraPass& pass);
    void DrawMeshBatches(const RenderFrame& frame, uint32_t begin, uint32_t end, bool transparent);
    void DrawFx(const RenderFrame& frame, uint32_t begin, uint32_t end);
    void Draw2D(const RenderFrame& frame);
    void DrawGradient(const RenderFrame& frame, const CameraPass& pass);
};

// Links the two programs the first frame needs and creates the buffers and vertex layouts used
// throughout. Returns false when either program fails, and the constructor then drops the whole
// Impl.
bool GlRenderBackend::Impl::Init() {
    ui = Link(GlShaders::k2DVertex, GlShaders::k2DFragment, "2d");
    gradient = Link(GlShaders::kGradientVertex, GlShaders::kGradientFragment, "gradient");
    if (!ui || !gradient) return false;
    glGenVertexArrays(1, &presentVao);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
#ifdef __EMSCRIPTEN__
    // A browser names no rasteriser in GL_RENDERER ("WebKit WebGL"); the debug extension's
    // unmasked name does ("ANGLE (..., SwiftShader driver)").
    emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), "WEBGL_debug_renderer_info");
    // Null when the browser does not grant the extension; the plain name read above then stays in
    // use.
    if (const GLubyte* unmasked = glGetString(0x9246 /* UNMASKED_RENDERER_WEBGL */))
        renderer = reinterpret_cast<const char*>(unmasked);
#endif
    software = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                            std::strstr(renderer, "SwiftShader"));
    gradientScreenSize = glGetUniformLocation(gradient, "uScreenSize");
    uiScreenSize = glGetUniformLocation(ui, "uScreenSize");
    uiTexture = glGetUniformLocation(ui, "uTexture");

    glGenBuffers(1, &instanceVbo);

    glGenVertexArrays(1, &fxVao);
    glGenBuffers(1, &fxVbo);
    glGenBuffers(1, &fxIbo);
    // A vertex array records the array buffer bound at each glVertexAttribPointer call as well as
    // the index buffer binding, so both fx buffers have to be bound while fxVao is current.
    glBindVertexArray(fxVao);
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo);
    const GLsizei fs = sizeof(FxVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, fs, reinterpret_cast<void*>(offsetof(FxVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, fs, reinterpret_cast<void*>(offsetof(FxVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, fs, reinterpret_cast<void*>(offsetof(FxVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, fs, reinterpret_cast<void*>(offsetof(FxVertex, mode)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fxIbo);

    // The interface and the gradient share the Vertex2D layout, so one lambda describes it for
    // both vertex arrays, each with its own vertex buffer.
    auto setup2D = [](GLuint vao, GLuint vbo) {
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        constexpr GLsizei s = sizeof(Vertex2D);
        auto attr = [](GLuint i, GLint n, GLenum type, GLboolean norm, size_t off) {
            glEnableVertexAttribArray(i);
            glVertexAttribPointer(i, n, type, norm, s, reinterpret_cast<void*>(off));
        };
        attr(0, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex2D, position));
        attr(1, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex2D, uv));
        attr(2, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex2D, local));
        attr(3, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex2D, half));
        attr(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex2D, color));
        attr(5, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex2D, shape));
        attr(6, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex2D, fill));
        attr(7, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex2D, clip));
    };
    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glGenBuffers(1, &uiIbo);
    setup2D(uiVao, uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    glGenVertexArrays(1, &gradientVao);
    glGenBuffers(1, &gradientVbo);
    setup2D(gradientVao, gradientVbo);
    // The gradient is a single quad and borrows the first six indices of the interface's index
    // buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    glBindVertexArray(0);
    SetupUiQuads(1024);

    // Pixel rows are taken as tightly packed. Under GL's default alignment of 4, a single-channel
    // row of 5 bytes would count as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return true;
}

// The scene's two programs are linked together, so that the compiler is started once for them.
// After each batch of links the compiler is released: Mesa's keeps its built-in functions
// (about 6 MB) until then.
bool GlRenderBackend::Impl::EnsureLit() {
    if (litTried) return lit != 0;
    litTried = true;
    LinkLit();
    // Both flags are set in this one method, so the effect program is linked at the same moment as
    // the lit one, even if the lit one has failed.
    if (!fxTried) {
        fxTried = true;
        LinkFx();
    }
    glReleaseShaderCompiler();
    return lit != 0;
}

// While fxTried is false, litTried is false too, so EnsureLit does not return early and links both
// programs.
bool GlRenderBackend::Impl::EnsureFx() {
    if (fxTried) return fx != 0;
    EnsureLit();
    return fx != 0;
}

// Only sends the two programs off to be compiled; EnsureLit collects them later. A second call, or
// one after the link, does nothing. Without this call EnsureLit starts and finishes them itself.
void GlRenderBackend::Impl::StartScenePrograms() {
    if (litTried || litPending.program) return;
    litPending = StartLink(GlShaders::kLitVertex, GlShaders::kLitFragment);
    fxPending = StartLink(GlShaders::kFxVertex, GlShaders::kFxFragment);
}

bool GlRenderBackend::Impl::LinkLit() {
    // The pending ids are not cleared afterwards; litTried keeps them from being finished a second
    // time.
    lit = litPending.program ? FinishLink(litPending, "lit")
                             : Link(GlShaders::kLitVertex, GlShaders::kLitFragment, "lit");
    if (!lit) return false;
    // A location is -1 when the compiler has removed an unused uniform, and GL ignores values set
    // at -1, so no lookup needs a check.
    litU.viewProjection = glGetUniformLocation(lit, "uViewProjection");
    litU.cameraPosition = glGetUniformLocation(lit, "uCameraPosition");
    litU.toKey = glGetUniformLocation(lit, "uToKey");
    litU.keyColor = glGetUniformLocation(lit, "uKeyColor");
    litU.keyWrap = glGetUniformLocation(lit, "uKeyWrap");
    litU.toFill = glGetUniformLocation(lit, "uToFill");
    litU.fillColor = glGetUniformLocation(lit, "uFillColor");
    litU.rimColor = glGetUniformLocation(lit, "uRimColor");
    litU.rimPower = glGetUniformLocation(lit, "uRimPower");
    litU.skyColor = glGetUniformLocation(lit, "uSkyColor");
    litU.groundColor = glGetUniformLocation(lit, "uGroundColor");
    litU.specular = glGetUniformLocation(lit, "uSpecular");
    litU.shininess = glGetUniformLocation(lit, "uShininess");
    litU.texture = glGetUniformLocation(lit, "uTexture");
    return true;
}

bool GlRenderBackend::Impl::LinkFx() {
    fx = fxPending.program ? FinishLink(fxPending, "fx") : Link(GlShaders::kFxVertex, GlShaders::kFxFragment, "fx");
    if (!fx) return false;
    fxViewProjection = glGetUniformLocation(fx, "uViewProjection");
    fxTexture = glGetUniformLocation(fx, "uTexture");
    fxPremultiplied = glGetUniformLocation(fx, "uPremultiplied");
    return true;
}

// Linked by the first Present that copies the screen target, or ahead of time by
// PrepareAllPrograms. Drawing straight into the window does not need it.
bool GlRenderBackend::Impl::EnsurePresent() {
    if (presentTried) return present != 0;
    presentTried = true;
    present = Link(GlShaders::kPresentVertex, GlShaders::kPresentFragment, "present");
    glReleaseShaderCompiler();
    if (!present) return false;
    presentTexture = glGetUniformLocation(present, "uTexture");
    return true;
}

// Makes the shared index buffer cover at least `quads` quads. The pattern is the same for every
// frame, so it is written only when it has to grow: from 1024, a request for 1500 makes room for
// 2048, and a request for 5000 for exactly 5000.
void GlRenderBackend::Impl::SetupUiQuads(uint32_t quads) {
    if (quads <= uiQuadCapacity) return;
    uiQuadCapacity = std::max(quads, uiQuadCapacity * 2);
    quadIndices.resize(static_cast<size_t>(uiQuadCapacity) * 6);
    for (uint32_t q = 0; q < uiQuadCapacity; ++q) {
        // Four vertices a quad, in order around its edge, give two triangles along one diagonal:
        // quad 2 starts at vertex 8 and becomes 8, 9, 10 and 8, 10, 11.
        uint32_t b = q * 4;
        const uint32_t idx[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::memcpy(&quadIndices[q * 6], idx, sizeof idx);
    }
    // The index binding belongs to the bound vertex array, so none may be bound here, or its own
    // index buffer would be replaced. uiVao and gradientVao refer to the buffer by name and see
    // the new content without being set up again.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * 4), quadIndices.data(),
                 GL_STATIC_DRAW);
}

// Needs the context that made the objects. Textures are not in here: their handles live on the
// Texture objects, which may outlast this backend and carry its context id.
void GlRenderBackend::Impl::Destroy() {
    if (lastFrame) glDeleteSync(lastFrame);
    lastFrame = nullptr;
    for (auto& [key, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes.clear();
    for (auto& [key, t] : targets) t.Destroy();
    targets.clear();
    screen.Destroy();
    GLuint buffers[] = {instanceVbo, fxVbo, fxIbo, uiVbo, uiIbo, gradientVbo};
    glDeleteBuffers(6, buffers);
    GLuint vaos[] = {fxVao, uiVao, gradientVao, presentVao};
    glDeleteVertexArrays(4, vaos);
    if (lit) glDeleteProgram(lit);
    if (fx) glDeleteProgram(fx);
    if (ui) glDeleteProgram(ui);
    if (gradient) glDeleteProgram(gradient);
    if (present) glDeleteProgram(present);
}

// Returns the GPU copy of a mesh, uploading it when it is new, when its version has changed, or
// when another mesh now lives at the same address. An entry that exists keeps its vertex array and
// buffers, and only their content is replaced.
GpuMesh* GlRenderBackend::Impl::MeshFor(const MeshPtr& mesh) {
    GpuMesh& g = meshes[mesh.get()];
    bool fresh = g.vao == 0;
    // Compared through the weak pointer, because the map's key alone cannot tell a freed mesh from
    // its successor at that address.
    bool sameOwner = !g.owner.expired() && g.owner.lock() == mesh;
    if (!fresh && sameOwner && g.version == mesh->Version()) return &g;
    if (fresh) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        const GLsizei s = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
        // Attributes 4 to 10 advance once per instance instead of once per vertex: four matrix
        // columns, then colour, emission and params. Their pointers are set in DrawMeshBatches,
        // since they depend on each batch's first instance.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint i = 4; i <= 10; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    }
    g.owner = mesh;
    g.version = mesh->Version();
    const size_t n = mesh->vertices.size();
    meshScratch.resize(n);
    for (size_t i = 0; i < n; ++i) {
        MeshVertex& v = meshScratch[i];
        const Vector3& p = mesh->vertices[i];
        // Optional arrays may be missing or shorter than the positions; the rest gets an upward
        // normal, a zero texture coordinate and white.
        Vector3 nrm = i < mesh->normals.size() ? mesh->normals[i] : Vector3(0, 1, 0);
        Vector2 uv = i < mesh->uv.size() ? mesh->uv[i] : Vector2(0, 0);
        Color c = i < mesh->colors.size() ? mesh->colors[i] : Color(1, 1, 1, 1);
        v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
        v.normal[0] = nrm.x, v.normal[1] = nrm.y, v.normal[2] = nrm.z;
        v.uv[0] = uv.x, v.uv[1] = uv.y;
        // Clamped first, since a value outside 0..255 does not fit the byte; the added 0.5 rounds
        // to the nearest, so 0.5 becomes 128 rather than 127.
        v.color[0] = static_cast<uint8_t>(Mathf::Clamp01(c.r) * 255.0f + 0.5f);
        v.color[1] = static_cast<uint8_t>(Mathf::Clamp01(c.g) * 255.0f + 0.5f);
        v.color[2] = static_cast<uint8_t>(Mathf::Clamp01(c.b) * 255.0f + 0.5f);
        v.color[3] = static_cast<uint8_t>(Mathf::Clamp01(c.a) * 255.0f + 0.5f);
    }
    indexScratch.clear();
    g.submeshes.clear();
    for (int s = 0; s < mesh->SubMeshCount(); ++s) {
        const std::vector<int>& tris = mesh->GetTriangles(s);
        uint32_t first = static_cast<uint32_t>(indexScratch.size());
        // An index outside the vertices is replaced by 0 rather than dropped, which keeps the
        // index count and the grouping of the later triangles: with 100 vertices, index 100 turns
        // into 0.
        for (int idx : tris) indexScratch.push_back(idx >= 0 && size_t(idx) < n ? uint32_t(idx) : 0u);
        g.submeshes.emplace_back(first, static_cast<uint32_t>(tris.size()));
    }
    // Binding the vertex array also brings back its index buffer, which the second glBufferData
    // below fills.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(MeshVertex)), meshScratch.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexScratch.size() * 4), indexScratch.data(),
                 GL_STATIC_DRAW);
    return &g;
}

// Returns the texture's GL handle, creating it and uploading the pixels as needed, and leaves it
// bound to the active unit. Null stands for the shared white texture, so untextured draws use the
// same shader.
GLuint GlRenderBackend::Impl::TextureOf(const Texture* t) {
    if (!t) t = Texture::White().get();
    // A handle from another context means nothing here and is replaced. Version() starts at 1, so
    // the gpuVersion of 0 forces an upload below.
    if (t->gpuContext != contextId || t->gpuHandle == 0) {
        GLuint h = 0;
        glGenTextures(1, &h);
        t->gpuHandle = h;
        t->gpuContext = contextId;
        t->gpuVersion = 0;
    }
    glBindTexture(GL_TEXTURE_2D, t->gpuHandle);
    if (t->gpuVersion != t->Version()) {
        t->gpuVersion = t->Version();
        // Rows go up bottom first, so v = 0 is the image's bottom edge, as in the 2D space; one
        // row at a time, so no flipped copy of the picture is kept.
        const int bpp = t->BytesPerPixel(), stride = t->Width() * bpp;
        // For a picture of 4 rows, y = 0 takes stored row 3 and y = 3 takes row 0.
        const auto& px = t->Pixels();
        GLenum internal = t->Format() == TextureFormat::R8 ? GL_R8 : GL_RGBA8;
        GLenum format = t->Format() == TextureFormat::R8 ? GL_RED : GL_RGBA;
        glTexImage2D(GL_TEXTURE_2D, 0, internal, t->Width(), t->Height(), 0, format, GL_UNSIGNED_BYTE, nullptr);
        for (int y = 0; y < t->Height(); ++y)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, t->Width(), 1, format, GL_UNSIGNED_BYTE,
                            &px[static_cast<size_t>(t->Height() - 1 - y) * stride]);
        // Filter and wrap are applied only along with an upload, so a change of linearFilter or
        // repeat shows only after MarkChanged.
        GLint filter = t->linearFilter ? GL_LINEAR : GL_NEAREST;
        GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    return t->gpuHandle;
}

// The programs read their texture from unit 0, so that unit is selected before TextureOf binds.
void GlRenderBackend::Impl::BindTexture(const Texture* texture) {
    glActiveTexture(GL_TEXTURE0);
    TextureOf(texture);
}

// Finds or builds the framebuffers behind an offscreen target; null when it is not a
// RenderTexture. The sample limit is applied on creation only, so a later LimitSamples does not
// reach a target that exists until it is resized.
GlTarget* GlRenderBackend::Impl::TargetFor(const RenderTarget* target) {
    auto* rt = dynamic_cast<const RenderTexture*>(target);
    if (!rt) return nullptr;
    GlTarget& t = targets[rt->Id()];
    if (t.fbo == 0 || t.version != rt->Version()) {
        if (!t.Create(rt->Width(), rt->Height(), std::min(rt->Samples(), maxSamples), rt->HasDepth()))
            Log::Error("An offscreen render target could not be created");
        t.version = rt->Version();
    }
    return &t;
}

// Frees the GPU copies of meshes that no longer exist and of the render targets queued by the
// release hook.
void GlRenderBackend::Impl::CollectGarbage() {
    deadMeshes.clear();
    // The keys are collected first, because erasing an entry inside this loop would invalidate its
    // iterator.
    for (auto& [key, m] : meshes)
        if (m.owner.expired()) deadMeshes.push_back(key);
    for (const Mesh* key : deadMeshes) {
        GpuMesh& m = meshes[key];
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        meshes.erase(key);
    }
    for (uint64_t id : deadTargets) {
        auto it = targets.find(id);
        // A render texture that was never drawn has no entry.
        if (it == targets.end()) continue;
        it->second.Destroy();
        targets.erase(it);
    }
    deadTargets.clear();
}

// Fills the pass's viewport with a vertical gradient as one 2D quad, before the scene. Depth is
// neither tested nor written, so the cleared depth buffer stays as it is and all later geometry
// can cover the gradient.
void GlRenderBackend::Impl::DrawGradient(const RenderFrame& frame, const CameraPass& pass) {
    Vertex2D v[4];
    const float x0 = float(pass.viewportX), y0 = float(pass.viewportY);
    const float x1 = x0 + float(pass.viewportWidth), y1 = y0 + float(pass.viewportHeight);
    const Vector2 pos[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        // Corners 0 and 1 lie on the lower edge, as y runs upward, and 2 and 3 on the upper; the
        // colours between them come from interpolation.
        const Color& c = i < 2 ? frame.gradientBottom : frame.gradientTop;
        v[i].position = pos[i];
        v[i].uv = Vector2(0);
        v[i].local = Vector2(0);
        v[i].half = Vector2(1);
        v[i].color[0] = static_cast<uint8_t>(Mathf::Clamp01(c.r) * 255);
        v[i].color[1] = static_cast<uint8_t>(Mathf::Clamp01(c.g) * 255);
        v[i].color[2] = static_cast<uint8_t>(Mathf::Clamp01(c.b) * 255);
        v[i].color[3] = 255;
        v[i].shape = Vector4(4, 0, 0, 1);
        v[i].fill = Vector4(0);
        v[i].clip = Vector4(-1e9f, -1e9f, 1e9f, 1e9f);
    }
    glUseProgram(gradient);
    glUniform2f(gradientScreenSize, float(frame.width), float(frame.height));
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(gradientVao);
    glBindBuffer(GL_ARRAY_BUFFER, gradientVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    ++stats->drawCalls;
    stats->triangles += 2;
}

// Draws the mesh batches begin..end-1, one instanced call each. DrawPass must have set the lit
// program's uniforms for this camera before. A failed link leaves `lit` at 0, and the meshes are
// then left out.
void GlRenderBackend::Impl::DrawMeshBatches(const RenderFrame& frame, uint32_t begin, uint32_t end, bool transparent) {
    if (begin >= end || !lit) return;
    glUseProgram(lit);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Transparent meshes are tested against depth but do not write it, so one does not hide
    // another drawn after it.
    glDepthMask(transparent ? GL_FALSE : GL_TRUE);
    if (transparent) {
        glEnable(GL_BLEND);
        // Alpha has its own factors so that coverage adds up properly: 0.5 over 0.5 gives 0.5 +
        // 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    const GLsizei stride = sizeof(MeshInstance);
    for (uint32_t i = begin; i < end; ++i) {
        const MeshBatch& b = frame.meshBatches[i];
        if (!b.mesh || b.instanceCount == 0) continue;
        GpuMesh* g = MeshFor(b.mesh);
        // Checked after MeshFor, whose upload may have changed the number of submeshes.
        if (b.submesh >= int(g->submeshes.size())) continue;
        auto [first, count] = g->submeshes[b.submesh];
        if (count == 0) continue;
        if (b.doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        BindTexture(b.texture);
        glBindVertexArray(g->vao);
        // OpenGL ES 3.0 has no draw call with a first instance, so the instance attributes are
        // pointed at the batch's first one: firstInstance = 10 starts 10 strides into the buffer.
        // This has to be redone for each batch, as the vertex array keeps the offsets of its last
        // use.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        size_t base = static_cast<size_t>(b.firstInstance) * stride;
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + c * 16));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, emission)));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, params)));
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<size_t>(first) * 4), GLsizei(b.instanceCount));
        ++stats->drawCalls;
        // An indexed cube of 36 indices drawn 10 times counts as 120 triangles and one draw call.
        stats->triangles += int(count / 3) * int(b.instanceCount);
        stats->instances += int(b.instanceCount);
        ++stats->meshBatches;
    }
}

// Draws effect batches from the buffers that Render has filled. Nothing here writes depth, so the
// batches rely on their order in the frame. Culling is off, which makes both sides of a quad
// visible.
void GlRenderBackend::Impl::DrawFx(const RenderFrame& frame, uint32_t begin, uint32_t end) {
    if (begin >= end || !fx) return;
    glUseProgram(fx);
    glUniform1i(fxTexture, 0);
    glBindVertexArray(fxVao);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    for (uint32_t i = begin; i < end; ++i) {
        const FxBatch& b = frame.fxBatches[i];
        if (b.indexCount == 0) continue;
        if (b.depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        // Alpha batches hold additive geometry too: premultiplied "over" draws both, each with
        // the equations of its own blend (colour times alpha added; alpha kept or composited).
        const bool premultiplied = b.blend != FxBlend::Multiply;
        // The shader has to match the blend function chosen below. Multiply scales the colour
        // already there by the source and leaves the stored alpha alone.
        glUniform1i(fxPremultiplied, premultiplied ? 1 : 0);
        if (premultiplied)
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
        BindTexture(b.texture);
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(b.firstIndex) * 4));
        ++stats->drawCalls;
        stats->triangles += int(b.indexCount / 3);
    }
}

// Draws one camera: clear, gradient, opaque meshes, shadows, transparent meshes, effects. Opaque
// geometry comes first because it fills the depth buffer against which the rest is tested. A pass
// whose target is not usable is skipped.
void GlRenderBackend::Impl::DrawPass(const RenderFrame& frame, const CameraPass& pass) {
    GlTarget* target = pass.target ? TargetFor(pass.target) : &Screen();
    if (!target || !target->Usable()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    glViewport(pass.viewportX, pass.viewportY, pass.viewportWidth, pass.viewportHeight);
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores the viewport but obeys the scissor; without it, a camera covering part of
    // the target would wipe the other cameras' pictures.
    glScissor(pass.viewportX, pass.viewportY, pass.viewportWidth, pass.viewportHeight);
    // The depth mask also governs glClear, and earlier transparent, effect or 2D drawing has left
    // it off.
    glDepthMask(GL_TRUE);
    GLbitfield clear = GL_DEPTH_BUFFER_BIT;
    if (pass.clearColor) {
        glClearColor(pass.background.r, pass.background.g, pass.background.b, pass.background.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    glClear(clear);
    glDisable(GL_SCISSOR_TEST);
    if (pass.gradient) {
        // The gradient's corners are pixel positions in the whole picture, not relative to the
        // pass's viewport, so the viewport is widened while it is drawn.
        glViewport(0, 0, target->width, target->height);
        DrawGradient(frame, pass);
        glViewport(pass.viewportX, pass.viewportY, pass.viewportWidth, pass.viewportHeight);
    }

    const RenderSettings& s = RenderSettings::Current();
    const bool meshes = pass.opaqueBegin < pass.opaqueEnd || pass.transparentBegin < pass.transparentEnd;
    const bool effects = pass.shadowFxBegin < pass.shadowFxEnd || pass.fxBegin < pass.fxEnd;
    // Programs are linked only once a pass has something for them, which keeps frames showing
    // nothing but the interface free of that cost.
    if (meshes && EnsureLit()) {
        glUseProgram(lit);
        glUniformMatrix4fv(litU.viewProjection, 1, GL_FALSE, &pass.viewProjection[0][0]);
        glUniform3fv(litU.cameraPosition, 1, &pass.cameraPosition[0]);
        // Settings give the direction in which light travels, and the shader gets the one toward
        // the light: a key direction of (-0.4, -0.85, 0.35) becomes roughly (0.4, 0.85, -0.35).
        Vector3 toKey = -Vec::Normalized(s.keyDirection), toFill = -Vec::Normalized(s.fillDirection);
        glUniform3fv(litU.toKey, 1, &toKey[0]);
        Vector3 keyColor = Scaled(s.keyColor, s.keyIntensity), fillColor = Scaled(s.fillColor, s.fillIntensity);
        Vector3 rimColor = Scaled(s.rimColor, s.rimIntensity);
        Vector3 sky = Scaled(s.skyColor, 1), ground = Scaled(s.groundColor, 1);
        glUniform3fv(litU.keyColor, 1, &keyColor[0]);
        // Two weights that add up to 1, worked out here once instead of per pixel: a wrap of 0.35
        // gives about 0.741 and 0.259, and a wrap of 0 gives 1 and 0.
        glUniform2f(litU.keyWrap, 1.0f / (1.0f + s.keyWrap), s.keyWrap / (1.0f + s.keyWrap));
        glUniform3fv(litU.toFill, 1, &toFill[0]);
        glUniform3fv(litU.fillColor, 1, &fillColor[0]);
        glUniform3fv(litU.rimColor, 1, &rimColor[0]);
        glUniform1f(litU.rimPower, s.rimPower);
        glUniform3fv(litU.skyColor, 1, &sky[0]);
        glUniform3fv(litU.groundColor, 1, &ground[0]);
        glUniform1f(litU.specular, s.specular);
        glUniform1f(litU.shininess, s.shininess);
        glUniform1i(litU.texture, 0);
    }
    if (effects && EnsureFx()) {
        glUseProgram(fx);
        glUniformMatrix4fv(fxViewProjection, 1, GL_FALSE, &pass.viewProjection[0][0]);
    }

    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);  // the world is left-handed: front faces wind clockwise on screen
    glCullFace(GL_BACK);
    DrawMeshBatches(frame, pass.opaqueBegin, pass.opaqueEnd, false);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative values pull the shadows toward the viewer in depth, so they do not flicker against
    // the ground they lie on. It is switched off again before the transparent meshes.
    glPolygonOffset(-1.0f, -2.0f);
    DrawFx(frame, pass.shadowFxBegin, pass.shadowFxEnd);
    glDisable(GL_POLYGON_OFFSET_FILL);
    DrawMeshBatches(frame, pass.transparentBegin, pass.transparentEnd, true);
    DrawFx(frame, pass.fxBegin, pass.fxEnd);
    // Resolved right away, so that the 2D layer can sample it. The screen target waits until
    // Render has drawn the 2D layer too.
    if (pass.target) target->Resolve();
}

// Draws the interface over the finished scene in the order of the batches, without depth, so later
// ones cover earlier ones. The frame's size, not the target's, sets the coordinate system of the
// vertices.
void GlRenderBackend::Impl::Draw2D(const RenderFrame& frame) {
    if (frame.batches2D.empty()) return;
    GlTarget& out = Screen();
    glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
    glViewport(0, 0, out.width, out.height);
    glUseProgram(ui);
    glUniform2f(uiScreenSize, float(frame.width), float(frame.height));
    glUniform1i(uiTexture, 0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(uiVao);
    for (const Batch2D& b : frame.batches2D) {
        if (b.renderTarget) {
            GlTarget* t = TargetFor(b.renderTarget);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, t ? t->colorTex : 0);
        } else {
            BindTexture(b.texture);
        }
        // The offset is in bytes: six indices of four bytes a quad, so firstQuad = 10 starts at
        // byte 240.
        glDrawElements(GL_TRIANGLES, GLsizei(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(b.firstQuad) * 6 * 4));
        ++stats->drawCalls;
        stats->triangles += int(b.quadCount * 2);
    }
}

// ---- GlRenderBackend ---------------------------------------------------------------------------

GlRenderBackend::GlRenderBackend(int drawableWidth, int drawableHeight, bool presentToWindow)
    : impl_(std::make_unique<Impl>()), width_(drawableWidth), height_(drawableHeight), present_(presentToWindow) {
    // A null impl_ is how the other methods know that the start failed; see Valid.
    if (!impl_->Init()) {
        impl_.reset();
        return;
    }
    Impl::Live() = impl_.get();
    // Deletes only handles of the live backend's context, as the same number in another context
    // may name a different texture. The hook stays installed after the backend is gone, hence the
    // null check.
    Texture::SetReleaseHook([](uint32_t handle, uint32_t context) {
        Impl* live = Impl::Live();
        if (live && live->contextId == context) {
            GLuint h = handle;
            glDeleteTextures(1, &h);
        }
    });
    // Only notes the id: the framebuffers are kept in the map and go at the start of the next
    // Render, not in the middle of whatever destroys the object.
    RenderTexture::SetReleaseHook([](uint64_t id) {
        if (Impl* live = Impl::Live()) live->deadTargets.push_back(id);
    });
}

GlRenderBackend::~GlRenderBackend() {
    if (!impl_) return;
    // A newer backend may have taken the place. Cleared before Destroy, so that textures released
    // later make no GL call through this one.
    if (Impl::Live() == impl_.get()) Impl::Live() = nullptr;
    impl_->Destroy();
}

bool GlRenderBackend::Valid() const { return impl_ != nullptr; }

bool GlRenderBackend::SoftwareRasterizer() const { return impl_ && impl_->software; }

void GlRenderBackend::LimitSamples(int samples) {
    // At least 1, which means no multisampling. The screen target takes it into account at the
    // next Render.
    if (impl_) impl_->maxSamples = std::max(1, samples);
}

void GlRenderBackend::DrawStraightToWindow(bool allow) {
    // Permission only: Render still decides for each frame, and needs presenting to be on and a
    // single sample.
    if (impl_) impl_->directAllowed = allow;
}

bool GlRenderBackend::DrawsStraightToWindow() const { return impl_ && impl_->direct; }

bool GlRenderBackend::PrepareAllPrograms() {
    if (!impl_) return false;
    // Evaluated one by one before they are combined, so that a failure of one does not keep the
    // others from being linked.
    bool lit = impl_->EnsureLit(), fx = impl_->EnsureFx(), present = impl_->EnsurePresent();
    return lit && fx && present;
}

void GlRenderBackend::StartScenePrograms() {
    if (impl_) impl_->StartScenePrograms();
}

bool GlRenderBackend::PrepareScenePrograms() { return impl_ && impl_->EnsureLit() && impl_->EnsureFx(); }

// Only the viewport of Present uses this size; the screen target follows the size of the frame.
void GlRenderBackend::SetDrawableSize(int width, int height) {
    width_ = width;
    height_ = height;
}

void GlRenderBackend::Render(const RenderFrame& frame, FrameStats& stats) {
    // Reset before the early return, so a frame that is not drawn reports zeros and not the
    // figures of the one before.
    stats = FrameStats();
    if (!impl_ || frame.width <= 0 || frame.height <= 0) return;
    Impl& g = *impl_;
    g.stats = &stats;
    if (g.lastFrame) {
        // The timeout is in nanoseconds, so this waits one second at most. The flush bit makes
        // sure the fence is on its way to the driver; otherwise the wait could run to its full
        // length.
        glClientWaitSync(g.lastFrame, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        glDeleteSync(g.lastFrame);
        g.lastFrame = nullptr;
    }
    // Nothing announces the end of a mesh, so the cache is searched every 120 frames; a queued
    // render target triggers the search at once.
    if (++g.frames % 120 == 0 || !g.deadTargets.empty()) g.CollectGarbage();
    if (g.compilerHeld && g.frames > 1) {
        glReleaseShaderCompiler();
        g.compilerHeld = false;
    }

    int samples = std::min(RenderSettings::Current().msaaSamples, g.maxSamples);
    g.direct = g.directAllowed && present_ && samples <= 1;
    if (g.direct) {
        if (g.screen.fbo) g.screen.Destroy();  // back from multisampling: its memory goes
        // Marks framebuffer 0 as usable. The width and height are what Draw2D and ReadPixels go
        // by.
        g.window.window = true;
        g.window.width = frame.width;
        g.window.height = frame.height;
    } else if (g.screen.fbo == 0 || g.screen.width != frame.width || g.screen.height != frame.height ||
               (g.screen.samples > 1) != (samples > 1)) {
        // The test above compares only whether multisampling is on, not the count, because Create
        // may have clamped it: asking for 16 and getting 4 would otherwise rebuild the target
        // every frame.
        if (!g.screen.Create(frame.width, frame.height, samples, true))
            Log::Error("The screen's render target could not be created");
    }

    glBindVertexArray(0);
    Upload(GL_ARRAY_BUFFER, g.instanceVbo, frame.instances.size() * sizeof(MeshInstance), frame.instances.data(),
           g.instanceCapacity);
    // fxVao has to be bound here: Upload binds the index buffer, and that binding goes into the
    // current vertex array.
    glBindVertexArray(g.fxVao);
    Upload(GL_ARRAY_BUFFER, g.fxVbo, frame.fxVertices.size() * sizeof(FxVertex), frame.fxVertices.data(),
           g.fxVboCapacity);
    Upload(GL_ELEMENT_ARRAY_BUFFER, g.fxIbo, frame.fxIndices.size() * 4, frame.fxIndices.data(), g.fxIboCapacity);
    glBindVertexArray(0);
    // Must cover the largest quad of this frame before Draw2D uses the indices; 6000 vertices need
    // 1500 quads.
    g.SetupUiQuads(static_cast<uint32_t>(frame.vertices2D.size() / 4));
    Upload(GL_ARRAY_BUFFER, g.uiVbo, frame.vertices2D.size() * sizeof(Vertex2D), frame.vertices2D.data(),
           g.uiVboCapacity);

    bool screenCleared = false;
    for (const CameraPass& pass : frame.passes) {
        g.DrawPass(frame, pass);
        if (!pass.target) screenCleared = true;
        ++stats.passes;
    }
    // Without a pass to the screen, the last frame's picture would remain under the interface, so
    // it is cleared to opaque black. The depth mask is switched on for the same reason as in
    // DrawPass.
    if (!screenCleared) {
        GlTarget& out = g.Screen();
        glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
        glViewport(0, 0, out.width, out.height);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    g.Draw2D(frame);
    if (!g.direct) g.screen.Resolve();
    glBindVertexArray(0);
    // The statistics belong to the caller, so the pointer must not outlive this call.
    g.stats = nullptr;
}

// A textured triangle rather than glBlitFramebuffer: Mesa's software renderer builds its blit
// shaders on the first blit (about 100 ms of the first frame); this program is one of ours,
// compiled with the others and kept in the driver's shader cache.
void GlRenderBackend::Present() {
    if (!impl_ || !present_) return;
    if (impl_->direct) {
        // The frame is in the window already. The swap of a window flushes, that of an
        // offscreen (pbuffer) surface does not, and unflushed frames pile up in the driver
        // with every buffer they used.
        // A GPU's driver keeps its own queue short, and so does a browser's compositor (WebGL
        // cannot wait on a fence).
        if (impl_->software && !kBrowser) {
            // Still set when Present runs twice without a Render between them, since Render is
            // what normally waits for the fence and deletes it.
            if (impl_->lastFrame) glDeleteSync(impl_->lastFrame);
            impl_->lastFrame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        }
        glFlush();
        return;
    }
    // Nothing has been rendered yet, or the program failed to link; the window is then left as it
    // is.
    if (impl_->screen.fbo == 0 || !impl_->EnsurePresent()) return;
    Impl& g = *impl_;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(g.present);
    glUniform1i(g.presentTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.screen.colorTex);  // linear: a drawable of another size is scaled
    glBindVertexArray(g.presentVao);
    // presentVao has no attributes enabled, so the three vertices must come from the vertex shader
    // alone.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

// Reads back the last rendered frame in its own size, not that of the drawable. Returns false,
// leaving `out` untouched, when there is no usable target.
bool GlRenderBackend::ReadPixels(Bitmap& out) {
    if (!impl_) return false;
    const GlTarget& s = impl_->Screen();
    if (!s.Usable() || s.width <= 0 || s.height <= 0) return false;
    out.width = s.width;
    out.height = s.height;
    out.pixels.resize(static_cast<size_t>(s.width) * s.height * 4);
    // A multisampled framebuffer cannot be read directly, so this takes the resolved one. For the
    // window resolveFbo is 0, the default framebuffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolveFbo);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // glReadPixels delivers the bottom row first.
    out.FlipRows();
    for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;  // the screen is opaque
    return true;
}
