// The 3D view: the surface file as an LDraw viewer shows it, lit, its front
// and back faces in their own colours, over a ground grid in LDraw units;
// and polylines drawn thick on top of it, each with an arrow for its
// direction and a ball at its start, highlighted under the pointer.
//
// The view knows nothing of runs: the page hands it an indexed mesh and a
// list of polylines, so that any mode of the page can draw its own curves.
import {
    AmbientLight, BufferAttribute, BufferGeometry, Color, ConeGeometry, DirectionalLight,
    GridHelper, Group, HemisphereLight, LineBasicMaterial, LineSegments, MathUtils, Matrix4,
    Mesh, MeshBasicMaterial, MeshPhongMaterial, PerspectiveCamera, Quaternion, Scene, Sphere,
    SphereGeometry, Spherical, Vector2, Vector3, WebGLRenderer, Box3, DoubleSide, ShaderMaterial,
    WebGLRenderTarget,
} from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import {
    LDrawConditionalLineMaterial,
} from 'three/addons/materials/LDrawConditionalLineMaterial.js';
import { Line2 } from 'three/addons/lines/Line2.js';
import { LineGeometry } from 'three/addons/lines/LineGeometry.js';
import { LineMaterial } from 'three/addons/lines/LineMaterial.js';

export const COLOURS = {
    background: 0xffffff,
    front: 0x3f86e0,
    back: 0xe8762d,
    conditional: 0x1b1b1b,
    edges: 0x0d2747,
    grid: 0xc9ced6,
    gridCentre: 0x9aa3b0,
    line1: 0x13a03a,
    line2: 0xc21aa6,
};

// Conditional lines are drawn only up to this many: beyond it they cost
// more frame time than they show on a surface that fine.
const MAX_CONDITIONAL_LINES = 30000;
// Facet outlines are drawn up to this many triangles: a finer surface would
// be all outline, and each frame would cost twice as much.
export const MAX_OUTLINED_TRIANGLES = 40000;
// Points of a polyline drawn at most: a longer one is thinned evenly (its
// first and last points kept), which no eye tells apart at this width.
const MAX_CURVE_POINTS = 1500;
// The start ball and the direction arrow of a curve, in units of 4 % of the
// scene's radius: the arrow's base is narrower than the ball.
const BALL_RADIUS = 0.85;
const ARROW_RADIUS = 0.7;
// Pixels of a polyline on screen, and under the pointer.
const CURVE_WIDTH = 4;
const CURVE_WIDTH_HOVER = 7;
// A faint polyline (one that is not an input line): thin, half seen, and
// hidden where the surface lies in front of it.
const CURVE_WIDTH_FAINT = 2;
const FAINT_OPACITY = 0.6;
// LDraw's y axis points down and its front looks along -z: the view turns
// the model upright with a half turn about x.
const UPRIGHT = new Matrix4().makeRotationX(Math.PI);

/// The facets' material: lit, flat shaded, drawn from both sides, the front
/// (corners counter-clockwise as seen) in the front colour and the back in
/// the back colour, in one pass.
function twoSidedMaterial() {
    const material = new MeshPhongMaterial({
        color: COLOURS.front, side: DoubleSide, flatShading: true, shininess: 18,
        specular: 0x222222,
        polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1,
    });
    material.onBeforeCompile = (shader) => {
        shader.uniforms.backColour = { value: new Color(COLOURS.back) };
        shader.fragmentShader = 'uniform vec3 backColour;\n' + shader.fragmentShader.replace(
            'vec4 diffuseColor = vec4( diffuse, opacity );',
            'vec4 diffuseColor = vec4( gl_FrontFacing ? diffuse : backColour, opacity );');
    };
    return material;
}

/// Every `step`-th point of `points` (x y z each), and the last.
function thinned(points) {
    const count = points.length / 3;
    if (count <= MAX_CURVE_POINTS) return Float32Array.from(points);
    const step = Math.ceil((count - 1) / (MAX_CURVE_POINTS - 1));
    const kept = [];
    for (let k = 0; k < count; k = k === count - 1 ? count : Math.min(k + step, count - 1)) {
        kept.push(points[3 * k], points[3 * k + 1], points[3 * k + 2]);
    }
    return Float32Array.from(kept);
}

/// Line segments drawn only where both control points lie on the same side
/// of the line as seen from the camera.
function conditionalLines(conditionals, material) {
    const count = conditionals.length / 12;
    const position = new Float32Array(count * 6);
    const control0 = new Float32Array(count * 6);
    const control1 = new Float32Array(count * 6);
    const direction = new Float32Array(count * 6);
    for (let i = 0; i < count; ++i) {
        const c = conditionals.subarray(i * 12, i * 12 + 12);
        const at = i * 6;
        position.set(c.subarray(0, 6), at);
        for (const end of [0, 3]) {
            control0.set(c.subarray(6, 9), at + end);
            control1.set(c.subarray(9, 12), at + end);
            direction[at + end] = c[3] - c[0];
            direction[at + end + 1] = c[4] - c[1];
            direction[at + end + 2] = c[5] - c[2];
        }
    }
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new BufferAttribute(position, 3));
    geometry.setAttribute('control0', new BufferAttribute(control0, 3));
    geometry.setAttribute('control1', new BufferAttribute(control1, 3));
    geometry.setAttribute('direction', new BufferAttribute(direction, 3));
    return new LineSegments(geometry, material);
}

/// Directions the default view may look from, toward the centre, the
/// preferred first: from the front, above and to the right; then from above
/// all round, and last from below.
function viewDirections() {
    const directions = [];
    for (const elevation of [30, 55, 12, 80, -30, -55]) {
        for (let k = 0; k < 8; ++k) {
            const azimuth = MathUtils.degToRad(35 + 45 * k);
            const up = MathUtils.degToRad(elevation);
            directions.push(new Vector3(Math.sin(azimuth) * Math.cos(up), Math.sin(up),
                Math.cos(azimuth) * Math.cos(up)));
        }
    }
    return directions;
}

// Front faces white, back faces black: the share of white in a small
// picture is the share of the surface seen from the front.
const SIDE_MATERIAL = new ShaderMaterial({
    side: DoubleSide,
    vertexShader:
        'void main() { gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0); }',
    fragmentShader:
        'void main() { gl_FragColor = gl_FrontFacing ? vec4(1.0) : vec4(0.0, 0.0, 0.0, 1.0); }',
});
const SIDE_PICTURE = 64;

/// A grid step in LDraw units for a scene of this size: 1, 2 or 5 times a
/// power of ten, about a tenth of it.
function gridStep(size) {
    const raw = size / 10;
    const power = 10 ** Math.floor(Math.log10(raw));
    for (const factor of [1, 2, 5]) {
        if (factor * power >= raw) return factor * power;
    }
    return 10 * power;
}

export class SurfaceView {
    constructor(container) {
        this.container = container;
        this.renderer = new WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
        this.renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
        this.renderer.setClearColor(COLOURS.background);
        const canvas = this.renderer.domElement;
        canvas.tabIndex = 0;
        canvas.setAttribute('role', 'img');
        canvas.setAttribute('aria-label',
            '3D view of the surface. Arrow keys turn it, + and - zoom, ' +
            '0 resets the view.');
        container.appendChild(canvas);

        this.scene = new Scene();
        this.scene.add(new AmbientLight(0xffffff, 0.6));
        this.scene.add(new HemisphereLight(0xffffff, 0x8a8f99, 1.5));
        this.light = new DirectionalLight(0xffffff, 2.8);
        this.scene.add(this.light, this.light.target);

        this.camera = new PerspectiveCamera(35, 1, 0.1, 1000);
        this.controls = new OrbitControls(this.camera, canvas);
        this.controls.addEventListener('change', () => this.render());
        this.controls.addEventListener('start', () => this.setInteracting(true));
        this.controls.addEventListener('end', () => this.setInteracting(false));
        this.pixelRatio = Math.min(window.devicePixelRatio || 1, 2);
        canvas.addEventListener('keydown', (event) => this.onKey(event));
        canvas.addEventListener('pointermove', (event) => this.onPointerMove(event));
        canvas.addEventListener('pointerleave', () => this.highlight(-1));

        this.content = new Group();
        this.content.applyMatrix4(UPRIGHT);
        this.scene.add(this.content);
        this.overlay = new Group();
        this.overlay.applyMatrix4(UPRIGHT);
        this.scene.add(this.overlay);
        this.grid = null;
        this.sphere = new Sphere(new Vector3(), 100);
        this.direction = viewDirections()[0];
        this.showEdges = true;
        this.edges = null;
        this.curves = [];
        this.marker = null;     // the place marked by markPlace
        this.placed = null;     // its centre, in LDraw coordinates
        this.hovered = -1;
        this.stats = { triangles: 0, conditionalsDrawn: 0 };
        // Materials live as long as the view: a new material would compile
        // its shaders again on every run.
        this.materials = {
            facets: twoSidedMaterial(),
            edges: new LineBasicMaterial({ color: COLOURS.edges, transparent: true, opacity: 0.3 }),
            conditional: new LDrawConditionalLineMaterial({ color: COLOURS.conditional }),
        };

        new ResizeObserver(() => this.resize()).observe(container);
        this.resize();
    }

    resize() {
        const width = Math.max(1, this.container.clientWidth);
        const height = Math.max(1, this.container.clientHeight);
        this.renderer.setSize(width, height, false);
        this.camera.aspect = width / height;
        this.camera.updateProjectionMatrix();
        for (const curve of this.curves) curve.material.resolution.set(width, height);
        this.render();
    }

    /// Removes the surface, or with `curves` the polylines too.
    clear(curves = true) {
        this.edges = null;
        const groups = curves ? [this.content, this.overlay] : [this.content];
        for (const group of groups) {
            for (const child of [...group.children]) {
                group.remove(child);
                child.traverse((object) => {
                    if (object.geometry) object.geometry.dispose();
                    if (object.material && object.material.isLineMaterial) {
                        object.material.dispose();
                    }
                });
            }
        }
        if (curves) {
            this.curves = [];
            this.marker = null;
            this.placed = null;
        }
        this.stats = { triangles: 0, conditionalsDrawn: 0 };
    }

    /// Shows `surface`, one indexed mesh (`positions`, `triangles` as corner
    /// indices, `edges` as index pairs, `conditionals` 12 numbers each), and
    /// the polylines `curves` (each { points, colour, name }). With `reframe`
    /// the camera is set to see it all from the side the surface's front
    /// faces turn to.
    show(surface, curves, reframe) {
        this.clear();
        const box = new Box3();
        if (surface && surface.triangles.length > 0) {
            const geometry = new BufferGeometry();
            geometry.setAttribute('position', new BufferAttribute(surface.positions, 3));
            geometry.setIndex(new BufferAttribute(surface.triangles, 1));
            geometry.computeBoundingBox();
            geometry.computeBoundingSphere();
            box.union(geometry.boundingBox);
            this.content.add(new Mesh(geometry, this.materials.facets));
            this.stats.triangles = surface.triangles.length / 3;
            // Faint outlines of the facets, so that the strip's triangles and
            // quads show; a surface file has no edge lines of its own.
            const outline = new BufferGeometry();
            outline.setAttribute('position', geometry.getAttribute('position'));
            outline.setIndex(new BufferAttribute(surface.edges, 1));
            this.edges = new LineSegments(outline, this.materials.edges);
            this.edges.visible = this.showEdges && this.stats.triangles <= MAX_OUTLINED_TRIANGLES;
            this.content.add(this.edges);
            const conditionals = surface.conditionals.length / 12;
            if (conditionals > 0 && conditionals <= MAX_CONDITIONAL_LINES) {
                this.content.add(
                    conditionalLines(surface.conditionals, this.materials.conditional));
                this.stats.conditionalsDrawn = conditionals;
            }
        }
        for (const curve of curves || []) {
            for (let k = 0; k < curve.points.length; k += 3) {
                box.expandByPoint(
                    new Vector3(curve.points[k], curve.points[k + 1], curve.points[k + 2]));
            }
        }
        if (!box.isEmpty()) {
            box.applyMatrix4(UPRIGHT);
            this.box = box;
            if (reframe) {
                box.getBoundingSphere(this.sphere);
                this.sphere.radius = Math.max(this.sphere.radius, 1e-3);
                this.direction = this.frontMostDirection();
            }
        }
        this.showGrid();
        for (const curve of curves || []) this.addCurve(curve);
        if (reframe) this.resetView();
        this.render();
    }

    /// The direction to look from at which the surface shows the most of its
    /// front, as drawn (what hides what counts): each candidate is drawn
    /// small with front and back in black and white. A view from above is
    /// taken unless one from below shows clearly more; near-ties go to the
    /// earlier, plainer direction. A large mesh tries fewer directions.
    frontMostDirection() {
        const directions = viewDirections();
        if (this.stats.triangles === 0) return directions[0];
        const tried = this.stats.triangles > 60000
            ? directions.filter((d, i) => i % 2 === 0 && Math.abs(d.y) < 0.6) : directions;
        const target = new WebGLRenderTarget(SIDE_PICTURE, SIDE_PICTURE);
        const pixels = new Uint8Array(SIDE_PICTURE * SIDE_PICTURE * 4);
        const camera = new PerspectiveCamera(this.camera.fov, 1, this.sphere.radius / 100,
            this.sphere.radius * 100);
        const scene = new Scene();
        const meshes = this.content.children.filter((object) => object.isMesh).slice(0, 1);
        const mesh = new Mesh(meshes[0].geometry, SIDE_MATERIAL);
        mesh.applyMatrix4(UPRIGHT);
        scene.add(mesh);
        const clear = this.renderer.getClearColor(new Color());
        this.renderer.setClearColor(0x808080);
        const fit = this.sphere.radius / Math.sin(MathUtils.degToRad(this.camera.fov / 2));
        const scores = tried.map((direction) => {
            camera.position.copy(this.sphere.center).addScaledVector(direction, fit);
            camera.lookAt(this.sphere.center);
            this.renderer.setRenderTarget(target);
            this.renderer.render(scene, camera);
            this.renderer.readRenderTargetPixels(target, 0, 0, SIDE_PICTURE, SIDE_PICTURE, pixels);
            let front = 0;
            let seen = 0;
            for (let i = 0; i < pixels.length; i += 4) {
                if (pixels[i] === 255) ++front;
                if (pixels[i] === 255 || pixels[i] === 0) ++seen;
            }
            return { direction, front: seen ? front / seen : 0, below: direction.y < 0 };
        });
        this.renderer.setRenderTarget(null);
        this.renderer.setClearColor(clear);
        target.dispose();
        let best = scores[0];
        for (const score of scores) {
            const margin = score.below && !best.below ? 0.15 : 0.03;
            if (score.front > best.front + margin) best = score;
        }
        return best.direction;
    }

    /// A ground grid in LDraw units under the scene, centred below it.
    showGrid() {
        if (this.grid) {
            this.scene.remove(this.grid);
            this.grid.geometry.dispose();
            this.grid = null;
        }
        if (!this.box) return;
        const size = this.box.getSize(new Vector3());
        const extent = Math.max(size.x, size.z, size.y * 0.5, 1e-3) * 1.6;
        const step = gridStep(extent);
        const cells = Math.max(2, 2 * Math.ceil(extent / step / 2));
        this.grid = new GridHelper(cells * step, cells, COLOURS.gridCentre, COLOURS.grid);
        this.grid.userData.step = step;
        const centre = this.box.getCenter(new Vector3());
        this.grid.position.set(Math.round(centre.x / step) * step, this.box.min.y - 0.02 * size.y,
            Math.round(centre.z / step) * step);
        this.scene.add(this.grid);
    }

    /// One polyline (x y z per point, in walk order) drawn thick over the
    /// surface, an arrow along it at its middle and a ball at its start; with
    /// `faint`, thin and half seen, behind the surface where it is behind
    /// it, without arrow or ball. Polylines of the same `key` are highlighted
    /// together.
    addCurve({ points, colour, name, faint = false, key }) {
        const count = points.length / 3;
        const group = new Group();
        const width = faint ? CURVE_WIDTH_FAINT : CURVE_WIDTH;
        const material = new LineMaterial({
            color: colour, linewidth: width, depthTest: faint, depthWrite: false, transparent: true,
            opacity: faint ? FAINT_OPACITY : 1,
        });
        material.resolution.set(Math.max(1, this.container.clientWidth),
            Math.max(1, this.container.clientHeight));
        const curve = { points, name, material, group, width, faint, key };
        this.curves.push(curve);
        this.overlay.add(group);
        if (count < 2) return;
        const geometry = new LineGeometry();
        geometry.setPositions(thinned(points));
        const line = new Line2(geometry, material);
        line.computeLineDistances();
        line.renderOrder = faint ? 1 : 10;
        group.add(line);
        if (faint) return;

        const size = this.sphere.radius * 0.04;
        const marker = new MeshBasicMaterial({
            color: colour, depthTest: false, depthWrite: false, transparent: true,
        });
        const point = (k) => new Vector3(points[3 * k], points[3 * k + 1], points[3 * k + 2]);
        // The ball is drawn after the arrow and is wider than the arrow's
        // base, so that the arrow never hides it, also seen end-on along a
        // curve of one segment, whose arrow stands in front of its start.
        const ball = new Mesh(new SphereGeometry(size * BALL_RADIUS, 16, 12), marker);
        ball.position.copy(point(0));
        ball.renderOrder = 12;
        group.add(ball);
        // The arrow, a cone, sits on the middle segment that has a length.
        for (let k = Math.floor((count - 1) / 2), tries = 0; tries < count - 1;
            ++tries, k = (k + 1) % (count - 1)) {
            const from = point(k);
            const along = point(k + 1).sub(from);
            if (along.lengthSq() > 0) {
                const cone = new Mesh(new ConeGeometry(size * ARROW_RADIUS, size * 2.6, 20),
                    marker);
                cone.quaternion.copy(
                    new Quaternion().setFromUnitVectors(new Vector3(0, 1, 0), along.normalize()));
                cone.position.copy(from.addScaledVector(point(k + 1).sub(from), 0.5));
                cone.renderOrder = 11;
                group.add(cone);
                break;
            }
        }
    }

    /// Marks a place of the part: `points` (x y z each, LDraw coordinates)
    /// drawn as a red outline through them with a ball at their centre, and
    /// the view turned to look at that centre from where it looks now,
    /// nearer for a small place. null removes the mark.
    markPlace(points) {
        if (this.marker) {
            this.overlay.remove(this.marker);
            this.marker.traverse((object) => {
                if (object.geometry) object.geometry.dispose();
                if (object.material) object.material.dispose();
            });
            this.marker = null;
            this.placed = null;
        }
        if (!points || points.length < 3) {
            this.render();
            return;
        }
        const count = points.length / 3;
        const centre = new Vector3();
        const point = (k) => new Vector3(points[3 * k], points[3 * k + 1], points[3 * k + 2]);
        for (let k = 0; k < count; ++k) centre.add(point(k));
        centre.divideScalar(count);
        let extent = 0;
        for (let k = 0; k < count; ++k) {
            extent = Math.max(extent, centre.distanceTo(point(k)));
        }
        const group = new Group();
        const colour = 0xe0002a;
        if (count >= 2) {
            const loop = count > 2 ? [...points, points[0], points[1], points[2]] : [...points];
            const geometry = new LineGeometry();
            geometry.setPositions(loop);
            const material = new LineMaterial({
                color: colour, linewidth: CURVE_WIDTH_HOVER, depthTest: false, depthWrite: false,
                transparent: true,
            });
            material.resolution.set(Math.max(1, this.container.clientWidth),
                Math.max(1, this.container.clientHeight));
            const line = new Line2(geometry, material);
            line.renderOrder = 12;
            group.add(line);
        }
        const ball = new Mesh(new SphereGeometry(this.sphere.radius * 0.02, 16, 12),
            new MeshBasicMaterial({
                color: colour, depthTest: false, depthWrite: false, transparent: true,
            }));
        ball.position.copy(centre);
        ball.renderOrder = 12;
        group.add(ball);
        this.overlay.add(group);
        this.marker = group;
        this.placed = [centre.x, centre.y, centre.z];
        // The same direction of view, onto the place.
        const target = centre.clone().applyMatrix4(UPRIGHT);
        const offset = this.camera.position.clone().sub(this.controls.target);
        const near = Math.max(extent * 8, this.sphere.radius * 0.3);
        if (offset.length() > near) offset.setLength(near);
        this.controls.target.copy(target);
        this.camera.position.copy(target).add(offset);
        this.controls.update();
        this.render();
    }

    /// Draws polyline `index` wider (-1: none), as the pointer points at it.
    highlight(index) {
        if (index === this.hovered) return;
        this.hovered = index;
        const hovered = this.curves[index];
        const key = hovered ? hovered.key : undefined;
        this.curves.forEach((curve, i) => {
            const lit = i === index || (key !== undefined && curve.key === key);
            curve.material.linewidth = lit ? CURVE_WIDTH_HOVER : curve.width;
            if (curve.faint) curve.material.opacity = lit ? 1 : FAINT_OPACITY;
        });
        this.renderer.domElement.title = hovered ? hovered.name || '' : '';
        this.render();
    }

    /// The polyline within a few pixels of the client point, or -1.
    curveAt(clientX, clientY) {
        const rect = this.renderer.domElement.getBoundingClientRect();
        const at = new Vector2(clientX - rect.left, clientY - rect.top);
        const project = (v) => {
            v.applyMatrix4(UPRIGHT).project(this.camera);
            return new Vector2((v.x + 1) / 2 * rect.width, (1 - v.y) / 2 * rect.height);
        };
        let best = -1;
        let bestDistance = 8;
        this.curves.forEach((curve, i) => {
            const { points } = curve;
            let previous = null;
            for (let k = 0; k < points.length; k += 3) {
                const p = project(new Vector3(points[k], points[k + 1], points[k + 2]));
                if (previous) {
                    const segment = p.clone().sub(previous);
                    const t = Math.max(0, Math.min(1,
                        at.clone().sub(previous).dot(segment) / (segment.lengthSq() || 1)));
                    const distance = previous.clone().addScaledVector(segment, t).distanceTo(at);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = i;
                    }
                }
                previous = p;
            }
        });
        return best;
    }

    onPointerMove(event) {
        if (event.buttons === 0 && this.curves.length > 0) {
            this.highlight(this.curveAt(event.clientX, event.clientY));
        }
    }

    /// Keys on the focused view: arrows turn it, + and - zoom, 0 and Home
    /// reset it.
    onKey(event) {
        const turn = MathUtils.degToRad(10);
        const offset = this.camera.position.clone().sub(this.controls.target);
        const spherical = new Spherical().setFromVector3(offset);
        const keys = {
            ArrowLeft: () => { spherical.theta -= turn; },
            ArrowRight: () => { spherical.theta += turn; },
            ArrowUp: () => { spherical.phi = Math.max(0.05, spherical.phi - turn); },
            ArrowDown: () => { spherical.phi = Math.min(Math.PI - 0.05, spherical.phi + turn); },
            '+': () => { spherical.radius *= 0.8; },
            '=': () => { spherical.radius *= 0.8; },
            '-': () => { spherical.radius *= 1.25; },
        };
        if (event.key === '0' || event.key === 'Home') {
            event.preventDefault();
            this.resetView();
            return;
        }
        if (!keys[event.key]) return;
        event.preventDefault();
        keys[event.key]();
        this.camera.position.copy(this.controls.target)
            .add(new Vector3().setFromSpherical(spherical));
        this.controls.update();
        this.render();
    }

    /// The camera looks at the whole scene from the chosen direction, at a
    /// distance where it fits both the width and the height of the view.
    resetView() {
        const { center, radius } = this.sphere;
        const vertical = MathUtils.degToRad(this.camera.fov / 2);
        const horizontal = Math.atan(Math.tan(vertical) * this.camera.aspect);
        let distance = radius / Math.sin(Math.min(vertical, horizontal));
        this.camera.near = radius / 100;
        this.camera.far = radius * 100;
        // From the distance that fits the bounding sphere, come nearer until
        // the scene's box fills 90% of the width or the height.
        for (let pass = 0; pass < 3 && this.box; ++pass) {
            this.camera.position.copy(center).addScaledVector(this.direction, distance);
            this.camera.lookAt(center);
            this.camera.updateMatrixWorld();
            this.camera.updateProjectionMatrix();
            let extent = 0;
            for (let corner = 0; corner < 8; ++corner) {
                const p = new Vector3(corner & 1 ? this.box.max.x : this.box.min.x,
                    corner & 2 ? this.box.max.y : this.box.min.y,
                    corner & 4 ? this.box.max.z : this.box.min.z);
                p.project(this.camera);
                extent = Math.max(extent, Math.abs(p.x), Math.abs(p.y));
            }
            if (!(extent > 0)) break;
            // Nearer by the share of the view left over, measured at the centre.
            const toCentre = distance;
            distance = Math.max(radius * 0.2, toCentre - (1 - extent / 0.9) * toCentre * 0.8);
        }
        this.camera.position.copy(center).addScaledVector(this.direction, distance);
        this.camera.updateProjectionMatrix();
        this.controls.target.copy(center);
        this.controls.update();
        this.render();
    }

    /// While the user turns or zooms the view, a large surface is drawn at
    /// half the resolution, so that it follows the pointer even on software
    /// rendering; at the end it is drawn sharp again.
    setInteracting(interacting) {
        const large = this.stats.triangles > MAX_OUTLINED_TRIANGLES;
        const ratio = interacting && large ? this.pixelRatio / 2 : this.pixelRatio;
        if (ratio === this.renderer.getPixelRatio()) return;
        this.renderer.setPixelRatio(ratio);
        this.resize();
    }

    /// Shows or hides the outlines of the facets.
    setEdgesVisible(visible) {
        this.showEdges = visible;
        if (this.edges) {
            this.edges.visible = visible && this.stats.triangles <= MAX_OUTLINED_TRIANGLES;
        }
        this.render();
    }

    render() {
        // The grid is the ground: from below it would hide the surface.
        if (this.grid) this.grid.visible = this.camera.position.y > this.grid.position.y;
        // The light comes from above the viewer's left shoulder.
        const offset = new Vector3(-0.6, 0.9, 0.8).applyQuaternion(this.camera.quaternion);
        this.light.target.position.copy(this.controls.target);
        this.light.position.copy(this.controls.target)
            .addScaledVector(offset, this.sphere.radius * 3);
        this.renderer.render(this.scene, this.camera);
    }
}
