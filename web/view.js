// The 3D view: the surface file as an LDraw viewer shows it, with the two
// input polylines in their own colours, an arrow for their direction and a
// ball at their start point.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { LDrawConditionalLineMaterial } from 'three/addons/materials/LDrawConditionalLineMaterial.js';

export const COLOURS = {
    background: 0xffffff,
    front: 0x4a8fe7,
    back: 0xe8762d,
    conditional: 0x1b1b1b,
    edges: 0x0d2747,
    line1: 0x1a9e3a,
    line2: 0xb5179e,
};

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
        position.set(c.slice(0, 6), at);
        const d = [c[3] - c[0], c[4] - c[1], c[5] - c[2]];
        for (const end of [0, 3]) {
            control0.set(c.slice(6, 9), at + end);
            control1.set(c.slice(9, 12), at + end);
            direction.set(d, at + end);
        }
    }
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(position, 3));
    geometry.setAttribute('control0', new THREE.BufferAttribute(control0, 3));
    geometry.setAttribute('control1', new THREE.BufferAttribute(control1, 3));
    geometry.setAttribute('direction', new THREE.BufferAttribute(direction, 3));
    return new THREE.LineSegments(geometry, material);
}

/// One input polyline (x y z per point, in walk order): the line, an arrow
/// along it at its middle and a ball at its start.
function inputCurve(points, colour, lineMaterial, ballMaterial, size) {
    const group = new THREE.Group();
    const count = points.length / 3;
    if (count < 2) return group;
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(new Float32Array(points), 3));
    group.add(new THREE.Line(geometry, lineMaterial));

    const point = (k) => new THREE.Vector3(points[3 * k], points[3 * k + 1], points[3 * k + 2]);
    const ball = new THREE.Mesh(new THREE.SphereGeometry(size * 0.6, 16, 12), ballMaterial);
    ball.position.copy(point(0));
    group.add(ball);

    // The arrow sits on the middle segment that has a length.
    for (let k = Math.floor((count - 1) / 2), tries = 0; tries < count - 1; ++tries, k = (k + 1) % (count - 1)) {
        const from = point(k);
        const along = point(k + 1).sub(from);
        if (along.lengthSq() > 0) {
            const middle = from.clone().addScaledVector(along, 0.5);
            along.normalize();
            const arrow = new THREE.ArrowHelper(along, middle.addScaledVector(along, -size * 2),
                size * 4, colour, size * 2.2, size * 1.3);
            group.add(arrow);
            break;
        }
    }
    return group;
}

/// The side the surface's front faces turn to, on the whole and seen from
/// above (in the upright scene), or null when no side stands out: the sum of
/// the facets' area vectors.
function averageNormal(triangles) {
    const sum = new THREE.Vector3();
    let area = 0;
    const a = new THREE.Vector3();
    const b = new THREE.Vector3();
    const c = new THREE.Vector3();
    for (let i = 0; i + 9 <= triangles.length; i += 9) {
        a.fromArray(triangles, i);
        b.fromArray(triangles, i + 3).sub(a);
        c.fromArray(triangles, i + 6).sub(a);
        b.cross(c);
        area += b.length();
        sum.add(b);
    }
    sum.applyMatrix4(new THREE.Matrix4().makeRotationX(Math.PI));
    const horizontal = Math.hypot(sum.x, sum.z);
    return area > 0 && horizontal > 0.25 * area ? sum : null;
}

export class SurfaceView {
    constructor(container) {
        this.container = container;
        this.renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
        this.renderer.setPixelRatio(window.devicePixelRatio || 1);
        this.renderer.setClearColor(COLOURS.background);
        container.appendChild(this.renderer.domElement);

        this.scene = new THREE.Scene();
        this.scene.add(new THREE.AmbientLight(0xffffff, 1.6));
        this.scene.add(new THREE.HemisphereLight(0xffffff, 0x404040, 0.6));
        this.light = new THREE.DirectionalLight(0xffffff, 3.2);
        this.scene.add(this.light, this.light.target);

        this.camera = new THREE.PerspectiveCamera(40, 1, 0.1, 1000);
        this.controls = new OrbitControls(this.camera, this.renderer.domElement);
        this.controls.addEventListener('change', () => this.render());

        // LDraw's y axis points down: turn the model upright.
        this.content = new THREE.Group();
        this.content.rotation.x = Math.PI;
        this.scene.add(this.content);
        this.sphere = new THREE.Sphere(new THREE.Vector3(), 100);
        this.showEdges = true;
        this.edges = null;
        // Materials live as long as the view: a new material would compile
        // its shaders again on every run.
        const facet = (colour, side) => new THREE.MeshPhongMaterial({
            color: colour, side, flatShading: true, shininess: 10,
            polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1,
        });
        this.materials = {
            front: facet(COLOURS.front, THREE.FrontSide),
            back: facet(COLOURS.back, THREE.BackSide),
            edges: new THREE.LineBasicMaterial({ color: COLOURS.edges, transparent: true, opacity: 0.35 }),
            conditional: new LDrawConditionalLineMaterial({ color: COLOURS.conditional }),
            line1: new THREE.LineBasicMaterial({ color: COLOURS.line1 }),
            line2: new THREE.LineBasicMaterial({ color: COLOURS.line2 }),
            ball1: new THREE.MeshBasicMaterial({ color: COLOURS.line1 }),
            ball2: new THREE.MeshBasicMaterial({ color: COLOURS.line2 }),
        };

        new ResizeObserver(() => this.resize()).observe(container);
        this.resize();
        this.resetView();
    }

    resize() {
        const width = Math.max(1, this.container.clientWidth);
        const height = Math.max(1, this.container.clientHeight);
        this.renderer.setSize(width, height, false);
        this.camera.aspect = width / height;
        this.camera.updateProjectionMatrix();
        this.render();
    }

    clear() {
        this.edges = null;
        for (const child of [...this.content.children]) {
            this.content.remove(child);
            child.traverse((object) => {
                if (object.geometry) object.geometry.dispose();
            });
        }
    }

    /// Shows the `surface` (its triangle corners and, 12 numbers each, its
    /// conditional lines) and the input `curves` (two arrays of points, or
    /// null). With `reframe` the camera is set to see it all.
    show(surface, curves, reframe) {
        this.clear();
        const box = new THREE.Box3();
        if (surface.triangles.length > 0) {
            const geometry = new THREE.BufferGeometry();
            geometry.setAttribute('position', new THREE.BufferAttribute(surface.triangles, 3));
            geometry.computeVertexNormals();
            geometry.computeBoundingBox();
            box.union(geometry.boundingBox);
            this.content.add(new THREE.Mesh(geometry, this.materials.front));
            this.content.add(new THREE.Mesh(geometry, this.materials.back));
        }
        if (surface.edges.length > 0) {
            // Faint outlines of the facets, so that the strip's triangles and
            // quads show; a surface file has no edge lines of its own.
            const geometry = new THREE.BufferGeometry();
            geometry.setAttribute('position', new THREE.BufferAttribute(surface.edges, 3));
            this.edges = new THREE.LineSegments(geometry, this.materials.edges);
            this.edges.visible = this.showEdges;
            this.content.add(this.edges);
        }
        if (surface.conditionals.length > 0) this.content.add(conditionalLines(surface.conditionals, this.materials.conditional));
        if (curves) {
            for (const points of curves) {
                for (let k = 0; k < points.length; k += 3) {
                    box.expandByPoint(new THREE.Vector3(points[k], points[k + 1], points[k + 2]));
                }
            }
        }
        this.facing = averageNormal(surface.triangles);
        if (!box.isEmpty()) {
            box.applyMatrix4(new THREE.Matrix4().makeRotationX(Math.PI));
            box.getBoundingSphere(this.sphere);
            this.sphere.radius = Math.max(this.sphere.radius, 1e-3);
        }
        if (curves) {
            const size = this.sphere.radius * 0.045;
            const { line1, line2, ball1, ball2 } = this.materials;
            this.content.add(inputCurve(curves[0], COLOURS.line1, line1, ball1, size));
            this.content.add(inputCurve(curves[1], COLOURS.line2, line2, ball2, size));
        }
        if (reframe) this.resetView();
        this.render();
    }

    /// The camera looks at the whole scene from above, from the side most of
    /// the surface's front faces turn to; a surface without such a side is
    /// seen from the front right.
    resetView() {
        const { center, radius } = this.sphere;
        const direction = new THREE.Vector3(0.9, 0.75, 1.3).normalize();
        if (this.facing) {
            direction.copy(this.facing).setY(0).normalize().multiplyScalar(1.3);
            direction.y = 0.75;
            direction.x += 0.35 * direction.z;
            direction.normalize();
        }
        const fit = radius / Math.sin(THREE.MathUtils.degToRad(this.camera.fov / 2));
        this.camera.position.copy(center).addScaledVector(direction, fit * 0.75);
        this.camera.near = radius / 100;
        this.camera.far = radius * 100;
        this.camera.updateProjectionMatrix();
        this.controls.target.copy(center);
        this.controls.update();
        this.render();
    }

    /// Shows or hides the outlines of the facets.
    setEdgesVisible(visible) {
        this.showEdges = visible;
        if (this.edges) this.edges.visible = visible;
        this.render();
    }

    render() {
        // The light comes from above the viewer's left shoulder.
        const offset = new THREE.Vector3(-0.6, 0.9, 0.8).applyQuaternion(this.camera.quaternion);
        this.light.target.position.copy(this.controls.target);
        this.light.position.copy(this.controls.target).addScaledVector(offset, this.sphere.radius * 3);
        this.renderer.render(this.scene, this.camera);
    }
}
