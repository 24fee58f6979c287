/*
 * Flattens a scene into a plain set of lights, then works out what those lights do to any point.
 * From does all the reading of the scene, so Incoming and Shade need only the fields it filled.
 * Shade calls Incoming for the arriving light and then applies the material. The result is a
 * snapshot: later changes to the scene show only after From runs again.
 */
#include "Platform/Engine/Board/Lighting.h"

#include <cmath>

#include "Platform/Engine/Board/BoardObject.h"
#include "Platform/Engine/Board/BoardScene.h"

namespace Whitmoor::Platform::Engine::Board {

Lighting Lighting::From(const BoardScene& scene) {
    Lighting lighting;
    lighting.ambient = scene.Ambient();
    // Negated because Incoming takes the dot product of the normal with a vector pointing back at
    // the light.
    lighting.towardLight = -glm::normalize(scene.Light().Direction());
    lighting.directional = scene.Light().color * scene.Light().intensity;
    // At darkness 0 the emission scale is 0.3, at 0.5 it is 0.65 and at 1 it is 1.0.
    const float darkness = scene.Darkness();
    // Lit windows still show a little by day.
    lighting.emissionScale = 0.3f + 0.7f * darkness;
    for (const auto& light : scene.PointLights()) {
        if (!light->enabled || light->intensity <= 0.0f || light->range <= 0.0f) {
            continue;
        }
        glm::vec3 position = light->position;
        // If nothing is followed, or the followed object is gone, the position is used as a world
        // position.
        if (auto followed = light->follow.lock()) {
            position = followed->TransformPoint(light->position);
        }
        lighting.sources.push_back({position, light->color * light->intensity, light->range});
    }
    if (darkness > 0.0f) {
        for (const auto& object : scene.Objects()) {
            if (!object->IsVisible() || !object->GetMesh()) {
                continue;
            }
            for (const auto& lamp : object->GetMesh()->lamps) {
                lighting.sources.push_back({object->TransformPoint(lamp.position),
                                            lamp.color * lamp.intensity * darkness, lamp.range});
            }
        }
    }
    return lighting;
}

glm::vec3 Lighting::Incoming(glm::vec3 position, glm::vec3 normal) const {
    glm::vec3 light = ambient + directional * std::max(0.0f, glm::dot(normal, towardLight));
    for (const auto& source : sources) {
        const glm::vec3 d = source.position - position;
        const float distance2 = glm::dot(d, d);
        // Comparing squares avoids a root for lights out of reach.
        if (distance2 >= source.range * source.range) {
            continue;
        }
        const float distance = std::sqrt(distance2);
        // Squared below, so a light at half its range gives a quarter of its colour.
        const float falloff = 1.0f - distance / source.range;
        // Faces right by the light take it fully; it cannot shine from inside a face.
        const float facing = distance > 1e-4f ? std::max(0.0f, glm::dot(normal, d / distance)) : 1.0f;
        light += source.color * (falloff * falloff * facing);
    }
    return light;
}

glm::vec3 Lighting::Shade(glm::vec3 position, glm::vec3 normal, const Material& material, glm::vec3 tint,
                          glm::vec3 objectEmission) const {
    const glm::vec3 albedo = material.tinted ? material.albedo * tint : material.albedo;
    glm::vec3 color = albedo * Incoming(position, normal) + material.emission * emissionScale;
    if (material.tinted) {
        color += objectEmission;
    }
    return color;
}

}  // namespace Whitmoor::Platform::Engine::Board
